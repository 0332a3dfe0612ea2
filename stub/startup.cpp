// Entry point of the installer stub. The stub links no C runtime: the
// linker starts it here, and it ends through ExitProcess.
//
// Until the install dialog exists, every package installs as a silent one
// does: into its default install directory, or into the proposal that start-
// up begins with, without asking.
#include <windows.h>

#include "format/quib_format.h"
#include "stub/install_run.h"
#include "stub/package_loader.h"
#include "stub/path_variables.h"
#include "stub/stub_text.h"

namespace {

// The install directory of the run; the path variables read it through the
// recorded reference.
char g_install_dir[quib::kPathFieldSize];

}  // namespace

extern "C" void __stdcall StubEntry() {
  using namespace quib;
  size_t len = 0;
  AppendText(g_install_dir, sizeof(g_install_dir), &len, "C:\\Program Files\\Harbek");

  char module_path[kPathFieldSize];
  module_path[0] = 0;
  GetModuleFileNameA(GetModuleHandleA(nullptr), module_path, sizeof(module_path));
  module_path[sizeof(module_path) - 1] = 0;
  if (LoadPackage(module_path, kPackageOffset) != kLoadOk) {
    MessageBoxA(nullptr, "Installer corrupted", "QUIB Installer", MB_OK | MB_ICONWARNING);
    ExitProcess(0);
  }
  if (g_package.default_dir[0] != 0) {
    ExpandPathVariables(g_install_dir, sizeof(g_install_dir), g_package.default_dir);
  }
  // Relative names and commands are joined to the directory directly.
  len = 0;
  while (g_install_dir[len] != 0) ++len;
  if (len == 0 || g_install_dir[len - 1] != '\\') {
    AppendText(g_install_dir, sizeof(g_install_dir), &len, "\\");
  }
  SetInstallDirReference(g_install_dir);
  PerformInstall(nullptr, g_install_dir);
  ExitProcess(0);
}
