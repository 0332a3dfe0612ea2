// The installer's start-up in whole runs: the directory it proposes from
// the registry of the Wine prefix or from a default install directory, and
// the demo package, made by smidquib.exe and installed through its dialog.
// Each test puts the registry back as it was.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "stub/exit_codes.h"
#include "stub/resources/resource.h"
#include "tests/host_directory_cases.h"
#include "tests/screenshot.h"
#include "tests/stub_dialog_driver.h"
#include "tests/stub_install_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Box;
using quib_test::HostDirectoryCase;
using quib_test::HostRegistry;
using quib_test::InstallerProcess;
using quib_test::ItemText;
using quib_test::PackageSpec;
using quib_test::Press;
using quib_test::Sz;

class StartupTest : public quib_test::InstallTest {
 protected:
  // Starts the QUIBfile of `spec` and returns the field and the label of
  // its dialog, then cancels it and expects the aborted installation.
  void Propose(const PackageSpec& spec, std::string* field, std::string* label) {
    const std::string setup = dir_ + "\\setup" + std::to_string(++serial_) + ".exe";
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    InstallerProcess installer;
    ASSERT_TRUE(installer.Start("\"" + setup + "\""));
    const HWND dialog = installer.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    *field = ItemText(dialog, IDC_DIRECTORY);
    *label = ItemText(dialog, IDC_DIR_LABEL);
    Press(dialog, IDCANCEL);
    const Box box = installer.WaitForBox();
    EXPECT_EQ(box.text, "Installation aborted");
    EXPECT_EQ(box.caption, spec.name);
    installer.Answer(box, IDOK);
    EXPECT_EQ(installer.WaitForExit(), (int)kExitCancelled);
  }
};

TEST_F(StartupTest, ProposesTheHostDirectoryFromTheRegistry) {
  HostRegistry registry;
  for (const HostDirectoryCase& c : quib_test::HostDirectoryCases()) {
    registry.Apply(c);
    std::string field, label;
    Propose(PackageSpec(), &field, &label);
    EXPECT_EQ(field, c.expected) << c.what;
    EXPECT_EQ(label, "Harbek directory (autodetected):") << c.what;
  }
}

TEST_F(StartupTest, ProposesTheDefaultDirectoryWithItsPathVariables) {
  HostRegistry registry;
  // A registered host that the default install directory must outweigh.
  registry.Apply(
      {"host registered", REG_SZ, Sz("D:\\PF\\"), REG_SZ, Sz("E:\\Media\\Harbek\\uninst.exe"), ""});
  struct Case {
    const char* default_dir;
    const char* expected;
  };
  const Case cases[] = {
      {"$PROGRAMFILES\\Tools", "D:\\PF\\\\Tools"},
      {"$INSTDIR\\Sub", "\\Sub"},
      {"E:\\Fixed", "E:\\Fixed"},
  };
  for (const Case& c : cases) {
    PackageSpec spec;
    spec.default_dir = c.default_dir;
    std::string field, label;
    Propose(spec, &field, &label);
    EXPECT_EQ(field, c.expected) << c.default_dir;
    EXPECT_EQ(label, "Install directory:") << c.default_dir;
  }
}

// `unix_path` as the Wine prefix sees it, on drive Z:.
std::string FromUnix(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// Waits up to `timeout_ms` for a process that `parent` started from an
// executable named `exe`; its id, or 0.
DWORD WaitForChild(DWORD parent, const char* exe, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
         more = Process32Next(snapshot, &entry)) {
      if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, exe) == 0) {
        found = entry.th32ProcessID;
      }
    }
    CloseHandle(snapshot);
    if (found != 0 || GetTickCount() - start > timeout_ms) return found;
    Sleep(20);
  }
}

// The demo package of examples/, made by smidquib.exe from its own script
// and files, photographed in its dialog and installed through it.
TEST_F(StartupTest, DemoPackageInstallsThroughItsDialog) {
  namespace fs = std::filesystem;
  const std::string examples = FromUnix(QUIB_EXAMPLES_DIR);
  const std::string work = dir_ + "\\demo";
  fs::create_directory(work);
  fs::copy_file(examples + "\\demo.qsc", work + "\\demo.qsc");
  fs::copy(examples + "\\demo", work + "\\demo", fs::copy_options::recursive);
  std::vector<Box> boxes;
  ASSERT_EQ(quib_test::RunAnswering("\"" + FromUnix(QUIB_MAKER_EXE) + "\" demo.qsc", work,
                                    NoBoxExpected, &boxes),
            0);

  // The host's proposal of a machine without Harbek.
  HostRegistry registry;
  registry.Apply({"no Harbek", REG_SZ, Sz("C:\\Program Files"), 0, "", ""});
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + work + "\\demo.exe\"", work));
  const HWND dialog = installer.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(quib_test::WindowTitle(dialog), "Demo Visualizer");
  EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION),
            "Installs the Demo Visualizer plug-in and two skins for Harbek.");
  EXPECT_EQ(ItemText(dialog, IDC_DIR_LABEL), "Harbek directory (autodetected):");
  EXPECT_EQ(ItemText(dialog, IDC_DIRECTORY), "C:\\Program Files\\Harbek");

  // Let the dialog finish painting, then take its picture.
  RedrawWindow(dialog, nullptr, nullptr,
               RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(300);
  const quib_test::Image image = quib_test::CaptureWindow(dialog);
  RECT rect;
  GetWindowRect(dialog, &rect);
  EXPECT_EQ(image.width, rect.right - rect.left);
  EXPECT_EQ(image.height, rect.bottom - rect.top);
  std::set<std::string> colours;
  for (size_t i = 0; i + 3 <= image.rgb.size(); i += 3) colours.insert(image.rgb.substr(i, 3));
  EXPECT_GE(colours.size(), 4u) << "the picture shows no dialog";
  const std::string shots = FromUnix(QUIB_SCREENSHOT_DIR);
  CreateDirectoryA(shots.c_str(), nullptr);
  quib_test::WriteFile(shots + "\\install-dialog.png", quib_test::EncodePng(image));

  const std::string target = dir_ + "\\Harbek";
  quib_test::SetItemText(dialog, IDC_DIRECTORY, target);
  Press(dialog, IDOK);
  quib_test::AnswerInstalled(installer, "Demo Visualizer",
                             quib_test::InstalledText("Demo Visualizer", target + "\\"));
  EXPECT_EQ(installer.WaitForExit(), 0);
  // The read-me opens once the files are in place; it is closed again here.
  const DWORD notepad = WaitForChild(installer.pid(), "notepad.exe", 5000);
  EXPECT_NE(notepad, 0u) << "the read-me was not opened";
  if (notepad != 0) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, notepad);
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
  // The script's SetOutPath lines give the directory names.
  const std::pair<const char*, const char*> files[] = {
      {"readme.txt", "readme.txt"},
      {"plugins\\demovis.ini", "Plugins\\demovis.ini"},
      {"skins\\amber.skn", "Skins\\amber.skn"},
      {"skins\\blue.skn", "Skins\\blue.skn"},
  };
  for (const auto& file : files) {
    const std::string source = quib_test::ReadFile(examples + "\\demo\\" + file.first);
    ASSERT_NE(source, "<missing>") << file.first;
    EXPECT_EQ(quib_test::ReadFile(target + "\\" + file.second), source) << file.second;
  }
}

}  // namespace
}  // namespace quib
