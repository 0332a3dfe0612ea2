// Entry point of the installer stub. The stub links no C runtime: the
// linker starts it here, and it ends through EndRun with one of the exit
// codes of exit_codes.h.
#include <windows.h>
#include <commctrl.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "format/uninstall_record.h"
#include "stub/command_line.h"
#include "stub/end_run.h"
#include "stub/exit_codes.h"
#include "stub/host_directory.h"
#include "stub/install_dialog.h"
#include "stub/install_log.h"
#include "stub/package.h"
#include "stub/package_loader.h"
#include "stub/path_variables.h"
#include "stub/system_dlls.h"
#include "stub/uninstall.h"

// The file offset this stub reads its package from: the package offset,
// except in the benchmark's stubs with other inflaters, which do not fit in
// front of it.
#ifndef QUIB_STUB_READ_OFFSET
#define QUIB_STUB_READ_OFFSET QUIB_PACKAGE_OFFSET
#endif

namespace {

// Registers the common controls' progress bar class. comctl32 is no
// KnownDLL, so it is loaded from the system directory by hand rather than
// imported, which would look beside the QUIBfile first.
// `restricted` is what RestrictDllSearch returned.
void InitProgressBarClass(int restricted) {
  typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
  const HMODULE comctl32 = quib::LoadSystemDll("comctl32.dll", restricted);
  if (comctl32 == nullptr) return;
  const InitFn init = reinterpret_cast<InitFn>(
      reinterpret_cast<void*>(GetProcAddress(comctl32, "InitCommonControlsEx")));
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS};
  if (init != nullptr) init(&controls);
}

// What /? shows: each switch and each exit code, in few words (docs/windows.md
// has the rest). A message box puts tab stops every eight average character
// widths of its font, and a switch may be wider than that in one font and
// narrower in another: each switch has a line of its own, and its words start
// on the next line at the first tab stop, where the exit codes' words start
// too, in any font.
const char kHelp[] =
    "/quiet\n\tno window, no question\n"
    "/passive\n\tprogress only, no question\n"
    "/dir=PATH\n\tinstall directory\n"
    "/log=FILE\n\tlog file\n"
    "/?\n\tthis help\n\n"
    "Exit codes:\n"
    "0\tinstalled\n"
    "1602\tcancelled\n"
    "1603\ta file could not be placed\n"
    "1620\tdamaged package\n"
    "8\tout of memory";

}  // namespace

extern "C" void __stdcall StubEntry() {
  using namespace quib;
  // Before anything loads a DLL: a QUIBfile may lie beside planted ones.
  const int restricted = RestrictDllSearch();
  // The run's install directory buffer, which start-up owns: filled here
  // and handed to RunInstaller, which records the install directory
  // reference to it for the dialog and the path variables. Static: each of
  // its uses is then an address in the instruction, shorter than one
  // relative to the stack behind start-up's large locals.
  static char install_dir[kPathFieldSize];
  size_t len = 0;
  AppendText(install_dir, sizeof(install_dir), &len, "C:\\Program Files\\Harbek");

  // Read into the global itself, which start-up reads too: each of its
  // fields is an address in the instruction, shorter than one relative to
  // the stack, and no copy is made.
  ParseCommandLine(GetCommandLineA(), &g_options);
  const InstallOptions& options = g_options;
  if (options.help) {
    if (!options.quiet) MessageBoxA(nullptr, kHelp, "QUIB Installer", MB_OK);
    // Before the log opens: the outcome goes nowhere, the exit code out.
    EndRun(kExitInstalled);
  }
  // The elevated run goes on with the log that the run before it began.
  OpenInstallLog(options.log, options.elevated);
  int loaded = LoadOwnPackage(QUIB_STUB_READ_OFFSET);
  if (loaded == kLoadOk) {
    LogLine("Package: ", g_package.name, 0);
    // An uninstaller returns only when its entry does not vouch for its
    // record, which is then as damaged as a package that does not load.
    if (g_package.silent == kRecordMark) {
      RunUninstall();
      loaded = kLoadBadRecord;
    }
  }
  if (loaded != kLoadOk) {
    ShowMessage(nullptr, "Installer corrupted", "QUIB Installer", MB_OK | MB_ICONWARNING);
    EndRun(kExitDamaged);
  }

  const int default_dir_given = g_package.default_dir[0] != 0;
  if (default_dir_given) {
    ExpandPathVariables(install_dir, sizeof(install_dir), g_package.default_dir);
  } else {
    DetectHostDirectory(install_dir);
  }
  if (options.dir[0] != 0) {
    SetField(install_dir, sizeof(install_dir), options.dir);
  }

  // The dialog's progress bar needs its window class before the dialog.
  // Without it the dialog cannot be created, which RunInstaller reports.
  // A run without the dialog does without comctl32, whose loading takes
  // Wine tens of milliseconds.
  if (!InstallsWithoutDialog()) InitProgressBarClass(restricted);
  const INT_PTR result = RunInstaller(install_dir, default_dir_given);
  if (result == 0) {
    ShowMessage(nullptr, "Installation aborted", g_package.name, MB_OK | MB_ICONWARNING);
    EndRun(kExitCancelled);
  }
  // A dialog that could not be created installed nothing.
  EndRun(result == 1 ? kExitInstalled : kExitFailed);
}
