#include "stub/install_dialog.h"

#include <commctrl.h>
#include <shlobj.h>

#include "format/quib_format.h"
#include "stub/command_line.h"
#include "stub/end_run.h"
#include "stub/exit_codes.h"
#include "stub/install_log.h"
#include "stub/install_run.h"
#include "stub/package.h"
#include "stub/path_variables.h"
#include "stub/resources/resource.h"

// The linker's symbol at the start of the stub's own image: its address is
// the module's handle, which GetModuleHandleA(nullptr) would return.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace quib {

namespace {

// Whether the package named its default install directory, as start-up
// passed it. RunInstaller records it process-wide before the dialog opens,
// and the dialog's two wordings read it from here: the directory label's
// (InstallDialogProc, whose DialogBoxParamA init parameter stays 0) and
// the folder browser's title (BrowseCallback, whose data is the dialog
// window).
int g_default_dir_given = 0;

// Ends an unattended run whose install directory `dir` fails the
// drive-letter test; there is nobody to correct it.
void RefuseUnattended(const char* dir) {
  if (Unattended()) {
    LogLine("Refused install directory: ", dir, 0);
    EndRun(kExitFailed);
  }
}

// Shows the progress bar and the status line and disables the inputs when
// `installing`, or hides them and enables the inputs again.
void ShowInstalling(HWND dialog, int installing) {
  ShowWindow(GetDlgItem(dialog, IDC_PROGRESS), installing ? SW_SHOWNA : SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_STATUS), installing ? SW_SHOWNA : SW_HIDE);
  const int inputs[] = {IDC_DIRECTORY, IDC_BROWSE, IDOK, IDCANCEL};
  for (int id : inputs) EnableWindow(GetDlgItem(dialog, id), !installing);
}

// "Next >": takes the field as the install directory and installs.
void OnNext(HWND dialog) {
  // Read once: the calls below could change the global, as far as the
  // compiler knows, so each use would load it anew.
  char* const dir = g_install_dir_reference;
  // The field's text, as GetDlgItemTextA gets it (by WM_GETTEXT), through
  // SendDlgItemMessageA, which the stub imports anyway.
  SendDlgItemMessageA(dialog, IDC_DIRECTORY, WM_GETTEXT, kPathFieldSize,
                      reinterpret_cast<LPARAM>(dir));
  NormalizeInstallDir(dir);
  if (!HasDriveLetter(dir)) {
    RefuseUnattended(dir);
    ShowMessage(dialog, "Install path must begin with a drive letter, such as X:", g_package.name,
                MB_OK);
    return;
  }
  ShowInstalling(dialog, 1);
  if (PerformInstall(dialog, dir)) {
    EndDialog(dialog, 1);
    return;
  }
  // The directory needs administrator rights, which were not given: the
  // user may choose another one.
  ShowInstalling(dialog, 0);
  ShowMessage(dialog,
              "Administrator rights are needed to install into this directory. Choose another "
              "one.",
              g_package.name, MB_OK | MB_ICONWARNING);
}

// "Browse...": lets the user pick a folder for the field.
void OnBrowse(HWND dialog) {
  char path[kPathFieldSize];
  path[0] = 0;
  BROWSEINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.hwndOwner = dialog;
  info.pszDisplayName = path;
  info.lpszTitle = "Select a directory:";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(dialog);
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (item == nullptr) return;
  // A folder without a file-system path leaves the field as it was.
  if (SHGetPathFromIDListA(item, path)) SetDlgItemTextA(dialog, IDC_DIRECTORY, path);
  ILFree(item);
}

}  // namespace

void NormalizeInstallDir(char* dir) {
  size_t n = 0;
  while (n < kPathFieldSize - 1 && dir[n] != 0) {
    if (dir[n] == '/') dir[n] = '\\';
    ++n;
  }
  dir[n] = 0;
  if (n > 0 && dir[n - 1] == '\\') --n;
  if (n > kPathFieldSize - 2) n = kPathFieldSize - 2;
  dir[n] = '\\';
  dir[n + 1] = 0;
}

int HasDriveLetter(const char* dir) {
  const char c = dir[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && dir[1] == ':';
}

INT_PTR RunInstaller(char* install_dir, int default_dir_given) {
  g_install_dir_reference = install_dir;
  if (InstallsWithoutDialog()) {
    NormalizeInstallDir(install_dir);
    // Unattended, tested as the dialog tests a typed directory; a Silent
    // package started without switches installs as it always has.
    if (!HasDriveLetter(install_dir)) RefuseUnattended(install_dir);
    PerformInstall(nullptr, install_dir);
    return 1;
  }
  g_default_dir_given = default_dir_given;
  return DialogBoxParamA(reinterpret_cast<HINSTANCE>(&__ImageBase), MAKEINTRESOURCEA(IDD_INSTALL),
                         GetDesktopWindow(), InstallDialogProc, 0);
}

INT_PTR CALLBACK InstallDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      // As SetWindowTextA sets a window of its own process's text (by
      // WM_SETTEXT), through SendMessageA, which the stub imports anyway.
      SendMessageA(dialog, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(g_package.name));
      // A shared icon of the module, which is never freed.
      const HICON icon =
          LoadIconA(reinterpret_cast<HINSTANCE>(&__ImageBase), MAKEINTRESOURCEA(IDI_PACKAGE));
      SetClassLongA(dialog, GCL_HICON, static_cast<LONG>(reinterpret_cast<LONG_PTR>(icon)));
      SetDlgItemTextA(dialog, IDC_DIRECTORY, g_install_dir_reference);
      SetDlgItemTextA(dialog, IDC_DESCRIPTION, g_package.text);
      if (g_default_dir_given) SetDlgItemTextA(dialog, IDC_DIR_LABEL, "Install directory:");
      // Under /passive, and in the elevated run that the dialog started,
      // the dialog goes on as if "Next >" were pressed. The dialog manager
      // would show it only once its queue is empty, which is after the
      // install: it is shown and painted first.
      if (g_options.passive | g_options.elevated) {
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          OnNext(dialog);
          break;
        case IDCANCEL:
          EndDialog(dialog, 0);
          break;
        case IDC_BROWSE:
          OnBrowse(dialog);
          break;
      }
      return FALSE;
  }
  return FALSE;
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    char path[kPathFieldSize];
    // As OnNext reads the field and InstallDialogProc sets a caption.
    SendDlgItemMessageA(reinterpret_cast<HWND>(data), IDC_DIRECTORY, WM_GETTEXT, sizeof(path),
                        reinterpret_cast<LPARAM>(path));
    SendMessageA(browser, WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(g_default_dir_given ? "Select install directory"
                                                              : "Select your Harbek directory"));
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

}  // namespace quib
