// Registry states of the host directory detection, shared by its unit
// test and by the end-to-end runs of the installer's start-up.
#ifndef QUIB_TESTS_HOST_DIRECTORY_CASES_H_
#define QUIB_TESTS_HOST_DIRECTORY_CASES_H_

#include <windows.h>

#include <string>
#include <vector>

#include "tests/registry_value.h"

namespace quib_test {

// One registry state and the directory it must propose. A type of 0 means
// the value is missing; data are stored as given (see Sz).
struct HostDirectoryCase {
  const char* what;
  DWORD program_files_type;
  std::string program_files;
  DWORD uninstall_type;
  std::string uninstall;
  std::string expected;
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
  };
}

// The two values of the detection, saved when made and put back when it
// goes.
class HostRegistry {
 public:
  HostRegistry()
      : program_files_(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "ProgramFilesDir"),
        uninstall_(HKEY_LOCAL_MACHINE, kHarbekUninstallKey, "UninstallString") {}

  // Puts the registry into the state of `c`.
  void Apply(const HostDirectoryCase& c) {
    Put(&program_files_, c.program_files_type, c.program_files);
    Put(&uninstall_, c.uninstall_type, c.uninstall);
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
};

}  // namespace quib_test

#endif  // QUIB_TESTS_HOST_DIRECTORY_CASES_H_
