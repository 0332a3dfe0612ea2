#include "stub/elevation.h"

#include <shellapi.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/command_line.h"
#include "stub/end_run.h"
#include "stub/exit_codes.h"
#include "stub/file_placement.h"
#include "stub/install_log.h"
#include "stub/last_error.h"
#include "stub/package.h"
#include "stub/resources/resource.h"

namespace quib {

namespace {

// Room for the arguments of the elevated run: two values of 259 characters
// with a few backslashes doubled, their switches and quotes, the others.
const size_t kArgumentsSize = 600;

// Appends `before` (a switch and its opening quote), `value` and a closing
// quote. Before a quote 2n backslashes are n and the quote ends the value,
// so those at the end of `value` are doubled. Cut at `cap`, as AppendText
// cuts.
void AppendQuoted(char* out, size_t cap, size_t* len, const char* before, const char* value) {
  size_t n = AppendTexts(out, cap, *len, before, value, nullptr);
  for (const char* end = value + BoundedLength(value, kPathFieldSize);
       end > value && *--end == '\\' && n + 2 < cap;) {
    out[n++] = '\\';
  }
  if (n + 1 < cap) out[n++] = '"';
  out[n] = 0;
  *len = n;
}

// Starts the stub's own file with administrator rights and the arguments
// of ElevatedArguments for `install_dir`, owned by `window` (may be null),
// with /passive when this run has it: the elevated run goes on as this one,
// the dialog's as the dialog (which the mark starts at once), and a Silent
// package's started without switches silently.
// Returns the process, or null with the Windows error in `*error`:
// ERROR_CANCELLED when the user declined.
HANDLE StartElevated(HWND window, const char* install_dir, DWORD* error) {
  // Static, as the run starts its elevated run once: each use is then an
  // address in the instruction, shorter than one relative to the stack.
  static char arguments[kArgumentsSize];
  wchar_t wide_arguments[kArgumentsSize];
  wchar_t own[MAX_PATH];
  *error = ERROR_FILENAME_EXCED_RANGE;
  const DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH);
  if (ElevatedArguments(arguments, sizeof(arguments), install_dir, g_options.passive) || n == 0 ||
      n >= MAX_PATH ||
      !MultiByteToWideChar(CP_ACP, 0, arguments, -1, wide_arguments, kArgumentsSize)) {
    return nullptr;
  }
  SHELLEXECUTEINFOW info;
  ZeroBytes(&info, sizeof(info));
  info.cbSize = sizeof(info);
  // The process to wait for; no check of the zone that a downloaded file
  // came from, which the user passed when starting it; no message box of
  // the shell's own on failure, which is reported here.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOZONECHECKS | SEE_MASK_FLAG_NO_UI;
  // The window that the elevation prompt belongs to.
  info.hwnd = window;
  info.lpVerb = L"runas";
  info.lpFile = own;
  info.lpParameters = wide_arguments;
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&info)) return info.hProcess;
  *error = LastError();
  return nullptr;
}

}  // namespace

int ElevatedArguments(char* out, size_t cap, const char* install_dir, int passive) {
  size_t len = 0;
  out[0] = 0;
  // The marker first, so that no value, however it ends, can hide it.
  AppendQuoted(out, cap, &len, "/elevated \"/dir=", install_dir);
  if (passive) AppendText(out, cap, &len, " /passive");
  const char* const log = g_options.log;
  if (*log != 0) AppendQuoted(out, cap, &len, " \"/log=", log);
  // Cut, the arguments would name another directory or log.
  return len + 1 >= cap;
}

int EnsureInstallRights(HWND window, const char* install_dir) {
  // The directory, and a file in it that goes again when closed.
  const DWORD made = CreateDirectories(install_dir);
  char probe_path[kPathFieldSize + 16];
  JoinText(probe_path, sizeof(probe_path), install_dir, "quib-rights.tmp");
  const HANDLE probe = CreateFileA(probe_path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  DWORD error = 0;
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
  } else {
    error = LastError();
    // A directory that could not be made, for its own reason.
    if (error == ERROR_PATH_NOT_FOUND) error = made;
  }
  if (error != ERROR_ACCESS_DENIED || g_options.elevated) return 0;
  LogLine("Needs administrator rights: ", install_dir, error);
  if (g_options.quiet) EndRun(kExitFailed);
  // Without a window, nothing is shown.
  SetDlgItemTextA(window, IDC_STATUS, "Waiting for administrator approval...");
  UpdateWindow(GetDlgItem(window, IDC_STATUS));
  const HANDLE elevated = StartElevated(window, install_dir, &error);
  if (elevated != nullptr) {
    // That run shows its own progress, and logs on in the same log.
    ShowWindow(window, SW_HIDE);
    WaitForSingleObject(elevated, INFINITE);
    DWORD exit_code = kExitFailed;
    GetExitCodeProcess(elevated, &exit_code);
    ExitProcess(exit_code);
  }
  // Unattended, nobody can choose another directory.
  if (window == nullptr || g_options.passive) {
    EndRun(error == ERROR_CANCELLED ? kExitCancelled : kExitFailed);
  }
  return 1;
}

}  // namespace quib
