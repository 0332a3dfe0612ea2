// QUIBfiles run from a folder where someone planted DLLs of the names the
// installer uses, as any web site can in a Downloads folder. The build runs
// these tests with WINEDLLOVERRIDES="comctl32,uxtheme=n,b": Wine then
// looks for those two as Windows looks for any DLL that is not one of its
// KnownDLLs, in the program's own folder first. The planted DLLs record
// every load.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "stub/exit_codes.h"
#include "stub/resources/resource.h"
#include "tests/stub_dialog_driver.h"
#include "tests/stub_install_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Box;
using quib_test::InstallerProcess;
using quib_test::PackageSpec;
using quib_test::Press;
using quib_test::ReadFile;

const char* const kPlanted[] = {"comctl32.dll", "uxtheme.dll"};

class DllPlantingTest : public quib_test::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    downloads_ = dir_ + "\\Downloads";
    ASSERT_TRUE(CreateDirectoryA(downloads_.c_str(), nullptr));
    const std::string marker = ReadFile(quib_test::ProgramDir() + "marker_dll.dll");
    ASSERT_NE(marker, "<missing>");
    for (const char* name : kPlanted) quib_test::WriteFile(downloads_ + "\\" + name, marker);
  }

  // The planted DLLs that any process has loaded so far, in lower case.
  std::vector<std::string> Loaded() const {
    std::vector<std::string> names = quib_test::FileNames(records_ + "\\*.loaded");
    for (std::string& name : names) CharLowerA(&name[0]);
    return names;
  }

  // Forgets the loads seen so far.
  void ClearLoaded() const {
    for (const std::string& name : Loaded()) DeleteFileA((records_ + "\\" + name).c_str());
  }

  std::string downloads_;
};

TEST_F(DllPlantingTest, AProgramThatChangesNothingLoadsThePlantedDlls) {
  // Shows that the planted DLLs would be found: without this, the test
  // below would pass on a Wine that ignores the override.
  const std::string loader = downloads_ + "\\load_dll.exe";
  quib_test::WriteFile(loader, ReadFile(quib_test::ProgramDir() + "load_dll.exe"));
  for (const char* name : kPlanted) {
    std::vector<Box> boxes;
    EXPECT_EQ(
        quib_test::RunAnswering("\"" + loader + "\" " + name, downloads_, NoBoxExpected, &boxes), 0)
        << name;
  }
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"comctl32.dll.loaded", "uxtheme.dll.loaded"}));
}

TEST_F(DllPlantingTest, TheInstallerLoadsNoDllPlantedBesideIt) {
  struct Case {
    const char* how;
    int silent;
    void (*act)(InstallerProcess* installer, const std::string& inst);
  };
  const Case cases[] = {
      {"silent", 1,
       [](InstallerProcess* installer, const std::string& inst) {
         EXPECT_EQ(installer->WaitForExit(), 0);
         EXPECT_EQ(ReadFile(inst + "\\a.txt"), "placed");
       }},
      {"through the dialog", 0,
       [](InstallerProcess* installer, const std::string& inst) {
         const HWND dialog = installer->WaitForDialog();
         ASSERT_NE(dialog, nullptr);
         ASSERT_NE(GetDlgItem(dialog, IDC_PROGRESS), nullptr);
         Press(dialog, IDOK);
         quib_test::AnswerInstalled(*installer, "Test Package",
                                    quib_test::InstalledText("Test Package", inst + "\\"));
         EXPECT_EQ(installer->WaitForExit(), 0);
         EXPECT_EQ(ReadFile(inst + "\\a.txt"), "placed");
       }},
      {"with Browse opened", 0,
       [](InstallerProcess* installer, const std::string&) {
         const HWND dialog = installer->WaitForDialog();
         ASSERT_NE(dialog, nullptr);
         Press(dialog, IDC_BROWSE);
         const HWND browser = quib_test::WaitForBrowser(*installer, "Select install directory");
         ASSERT_NE(browser, nullptr);
         Press(browser, IDCANCEL);
         EXPECT_TRUE(quib_test::WaitUntilGone(browser));
         Press(dialog, IDCANCEL);
         const Box box = installer->WaitForBox();
         ASSERT_NE(box.window, nullptr);
         EXPECT_EQ(box.text, "Installation aborted");
         installer->Answer(box, IDOK);
         EXPECT_EQ(installer->WaitForExit(), (int)quib::kExitCancelled);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string inst = inst_ + std::to_string(++n);
    PackageSpec spec;
    spec.silent = c.silent;
    spec.default_dir = inst;
    spec.files = {{"a.txt", "placed"}};
    const std::string setup = downloads_ + "\\setup" + std::to_string(n) + ".exe";
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    InstallerProcess installer;
    ASSERT_TRUE(installer.Start("\"" + setup + "\"", downloads_));
    c.act(&installer, inst);
    EXPECT_EQ(Loaded(), std::vector<std::string>());
    ClearLoaded();
  }
}

}  // namespace
}  // namespace quib
