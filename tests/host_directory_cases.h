// Registry states of the host directory detection, shared by its unit
// test and by the end-to-end runs of the installer's start-up.
#ifndef QUIB_TESTS_HOST_DIRECTORY_CASES_H_
#define QUIB_TESTS_HOST_DIRECTORY_CASES_H_

#include <windows.h>

#include <string>
#include <vector>

#include "tests/registry_value.h"
#include "tests/stub_test_util.h"

namespace quib_test {

// One registry state and the directory it must propose. A type of 0 means
// the value is missing; data are stored as given (see Sz). Harbek's
// uninstall entry is in the registry's 32-bit view (that of the test and
// the stub) and, for a 64-bit Harbek, in the 64-bit view; on 32-bit
// Windows both are the one view, which holds the 32-bit entry when the
// case has one.
struct HostDirectoryCase {
  const char* what;
  DWORD program_files_type;
  std::string program_files;
  DWORD uninstall_type;
  std::string uninstall;
  std::string expected;
  DWORD uninstall64_type = 0;
  std::string uninstall64 = "";
};

inline const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline const char kHarbekUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Harbek";

inline std::vector<HostDirectoryCase> HostDirectoryCases() {
  return {
      {"ProgramFilesDir with a trailing backslash", REG_SZ, Sz("D:\\Apps\\"), 0, "",
       "D:\\Apps\\Harbek"},
      {"ProgramFilesDir missing", 0, "", 0, "", "C:\\Program Files\\Harbek"},
      {"ProgramFilesDir of type REG_EXPAND_SZ", REG_EXPAND_SZ, Sz("D:\\Apps"), 0, "",
       "C:\\Program Files\\Harbek"},
      {"empty ProgramFilesDir", REG_SZ, Sz(""), 0, "", "\\Harbek"},
      {"quoted UninstallString", REG_SZ, Sz("D:\\Apps"), REG_SZ,
       Sz(" \"E:\\Media\\Harbek\\uninst.exe\""), "E:\\Media\\Harbek"},
      {"UninstallString without a backslash", REG_SZ, Sz("D:\\Apps"), REG_SZ, Sz("uninst.exe /S"),
       "D:\\Apps\\Harbek"},
      {"UninstallString whose only backslash comes first", REG_SZ, Sz("D:\\Apps"), REG_SZ,
       Sz("\\uninst.exe"), ""},
      {"UninstallString cut inside its arguments", REG_SZ, Sz("D:\\Apps"), REG_SZ,
       Sz("C:\\H\\un.exe /D=C:\\X"), "C:\\H\\un.exe /D=C:"},
      {"UninstallString of type REG_EXPAND_SZ", REG_SZ, Sz("D:\\Apps"), REG_EXPAND_SZ,
       Sz("E:\\Media\\Harbek\\uninst.exe"), "D:\\Apps\\Harbek"},
      // A 64-bit Harbek.
      {"UninstallString in the 64-bit view only", REG_SZ, Sz("D:\\Apps"), 0, "", "F:\\Harbek64",
       REG_SZ, Sz("\"F:\\Harbek64\\uninstall.exe\"")},
      {"UninstallString in both views: the 32-bit one counts", REG_SZ, Sz("D:\\Apps"), REG_SZ,
       Sz("E:\\Harbek32\\uninst.exe"), "E:\\Harbek32", REG_SZ, Sz("F:\\Harbek64\\uninstall.exe")},
      // On 32-bit Windows the one view holds the REG_EXPAND_SZ.
      {"no REG_SZ in the 32-bit view, one in the 64-bit view", REG_SZ, Sz("D:\\Apps"),
       REG_EXPAND_SZ, Sz("E:\\Harbek32\\uninst.exe"),
       OnWow64() ? "F:\\Harbek64" : "D:\\Apps\\Harbek", REG_SZ, Sz("F:\\Harbek64\\uninstall.exe")},
      {"UninstallString of type REG_EXPAND_SZ in the 64-bit view", REG_SZ, Sz("D:\\Apps"), 0, "",
       "D:\\Apps\\Harbek", REG_EXPAND_SZ, Sz("F:\\Harbek64\\uninstall.exe")},
  };
}

// The values of the detection, saved when made and put back when it goes.
class HostRegistry {
 public:
  HostRegistry()
      : program_files_(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir"),
        uninstall_(HKEY_LOCAL_MACHINE, kHarbekUninstallKey, "UninstallString"),
        uninstall64_(HKEY_LOCAL_MACHINE, kHarbekUninstallKey, "UninstallString", KEY_WOW64_64KEY) {}

  // Puts the registry into the state of `c`.
  void Apply(const HostDirectoryCase& c) {
    Put(&program_files_, c.program_files_type, c.program_files);
    Put(&uninstall_, c.uninstall_type, c.uninstall);
    // On 32-bit Windows the 64-bit view is the one view: a 64-bit entry
    // goes there only when the case has no 32-bit one.
    if (OnWow64() || c.uninstall_type == 0) Put(&uninstall64_, c.uninstall64_type, c.uninstall64);
  }

 private:
  static void Put(SavedValue* value, DWORD type, const std::string& data) {
    if (type == 0) {
      value->Delete();
    } else {
      value->Set(type, data);
    }
  }

  SavedValue program_files_;
  SavedValue uninstall_;
  SavedValue uninstall64_;
};

}  // namespace quib_test

#endif  // QUIB_TESTS_HOST_DIRECTORY_CASES_H_
