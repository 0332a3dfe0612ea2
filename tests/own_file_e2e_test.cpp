// The installer reads its package from its own file wherever Windows lets
// it lie, in folders whose names the ANSI code page cannot hold: by the
// ANSI name such a file cannot be opened, its characters become "?". The
// tests run under code page 1252, as a Western European Windows does.
// Wine starts no program from a path past 259 characters, and gives a
// program started from a network share a name of its own making
// ("UNC\server\share\..."), so neither is tried here; the long form that
// opens both is tested in package_loader_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "stub/exit_codes.h"
#include "tests/stub_install_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::PackageSpec;
using quib_test::ReadFile;

// `text` (ASCII) as UTF-16.
std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Writes `bytes` to the file of the wide name `path`.
bool WriteWide(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// Runs the program `exe` with the wide command line `line` and returns its
// whole exit code, or -1 when it cannot be started or has not ended after
// 60 s.
int RunWide(const std::wstring& exe, const std::wstring& line) {
  STARTUPINFOW startup;
  PROCESS_INFORMATION process;
  ZeroMemory(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  std::wstring buffer = line;
  if (!CreateProcessW(exe.c_str(), &buffer[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start the installer: error " << GetLastError();
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD code = (DWORD)-1;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    ADD_FAILURE() << "the installer did not end";
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hProcess);
  return (int)code;
}

class OwnFileTest : public quib_test::InstallTest {};

TEST_F(OwnFileTest, InstallsFromFoldersOfAnyName) {
  ASSERT_EQ(GetACP(), 1252u) << "the folder names must lie outside the ANSI code page";
  PackageSpec spec;
  spec.name = "Own file";
  spec.files = {{"a.txt", "first"}, {"sub\\b.txt", "second"}};
  const std::string package = quib_test::MakePackage(spec, dir_);
  const struct {
    const char* what;
    std::wstring folder;  // below the scratch directory
  } cases[] = {
      {"Polish", L"\u0141ukasz"},                             // Łukasz
      {"Japanese", L"\u30c0\u30a6\u30f3\u30ed\u30fc\u30c9"},  // ダウンロード
      {"an emoji", L"Downloads \U0001F600"},
      {"in the ANSI code page, as before", L"J\u00fcrgen"},  // Jürgen
  };
  int serial = 0;
  for (const auto& c : cases) {
    const std::wstring folder = Widen(dir_) + L"\\" + c.folder;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << c.what;
    const std::wstring setup = folder + L"\\plugin.exe";
    ASSERT_TRUE(WriteWide(setup, package)) << c.what;
    const std::string target = dir_ + "\\target" + std::to_string(++serial);
    const std::wstring line = L"\"" + setup + L"\" /quiet \"/dir=" + Widen(target) + L"\" \"/log=" +
                              Widen(target) + L".log\"";
    EXPECT_EQ(RunWide(setup, line), (int)kExitInstalled) << c.what;
    EXPECT_EQ(ReadFile(target + "\\a.txt"), "first") << c.what;
    EXPECT_EQ(ReadFile(target + "\\sub\\b.txt"), "second") << c.what;
    EXPECT_NE(ReadFile(target + ".log").find("Package: Own file\r\n"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace quib
