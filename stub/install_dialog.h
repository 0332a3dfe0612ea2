// The install dialog: the installer's one window, where the user confirms or
// changes the install directory before the files are placed.
#ifndef QUIB_STUB_INSTALL_DIALOG_H_
#define QUIB_STUB_INSTALL_DIALOG_H_

#include <windows.h>

#include "stub/command_line.h"
#include "stub/package.h"

namespace quib {

// 1 when RunInstaller installs with no window: under /quiet, and for a
// Silent package unless /passive asks for the dialog's progress.
inline int InstallsWithoutDialog() {
  return g_options.quiet || (g_package.silent != 0 && !g_options.passive);
}

// Runs the installer with `install_dir`, the run's 260-byte install
// directory buffer holding the proposed directory, and records it as the
// install directory reference. Under /quiet, and for a Silent package
// without /passive, installs at once with no window and gives 1. Otherwise
// the dialog runs (under /passive it starts as if "Next >" were pressed):
// 1 after the install, 0 when the user cancelled, -1 when the dialog could
// not be created. Unattended, a directory without a drive letter ends the
// run with 1603. `default_dir_given` chooses the wording of
// the directory label and of the folder browser.
INT_PTR RunInstaller(char* install_dir, int default_dir_given);

// The dialog procedure of dialog 101.
INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The folder browser's callback; `data` is the dialog. Opens the browser at
// the folder in the directory field, under a title that fits the package.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM lparam, LPARAM data);

// Makes `dir` (capacity 260) end with exactly one backslash, with every
// slash turned into a backslash. A text of 259 characters without a
// backslash at the end loses its last character to make room.
void NormalizeInstallDir(char* dir);

// 1 when `dir` begins with an ASCII letter and a colon, else 0.
int HasDriveLetter(const char* dir);

}  // namespace quib

#endif  // QUIB_STUB_INSTALL_DIALOG_H_
