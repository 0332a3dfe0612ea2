// Administrator rights for the install directory, asked for only when it
// needs them. The stub's manifest makes it run with the rights of whoever
// starts it (asInvoker): Windows neither elevates it by a guess nor
// redirects its writes. So before the first file is placed, the install
// run makes the install directory and tries a file in it; when Windows
// refuses, the stub starts its own file again with administrator rights,
// and that run, marked by the switch /elevated (g_options.elevated, which also
// tells any later step that the run is elevated), never asks again.
#ifndef QUIB_STUB_ELEVATION_H_
#define QUIB_STUB_ELEVATION_H_

#include <windows.h>

#include <stddef.h>

namespace quib {

// Makes the install directory `install_dir` (ending with a backslash) with
// its parents, and tries to create a file in it. Returns 0 when the install
// may go on: the file could be made, or Windows refused for a reason other
// than access denied, or this run is the elevated one (the files that
// cannot be placed then say so). On access denied:
// - under /quiet, logs that the directory needs administrator rights and
//   ends the run with 1603, asking nothing;
// - otherwise starts the stub's own file again with the verb "runas" and
//   the arguments of ElevatedArguments (/passive when this run has it: the
//   dialog's run goes on as the dialog, started at once, with its questions
//   and its closing box, and a Silent package started without switches
//   stays silent), shows in the status line of `window` (the dialog; may
//   be null) that it waits for approval, hides the dialog once that run has
//   started, waits for it and ends with its exit code; the log goes on in
//   that run.
// When the elevated run cannot be started (the user declined, ERROR_CANCELLED),
// returns 1 from the dialog (`window` given, not /passive), whose inputs
// then come back; unattended (/passive, a Silent package) ends the run with
// 1602 when declined, 1603 when it failed otherwise.
int EnsureInstallRights(HWND window, const char* install_dir);

// Writes the arguments of the elevated run into `out` (capacity `cap`):
// /elevated, /dir= with `install_dir`, /passive when `passive`, and the
// /log= of this run if any; each value quoted, its trailing backslashes
// doubled so that they stay in it. Returns 0, or 1 when they do not fit.
int ElevatedArguments(char* out, size_t cap, const char* install_dir, int passive);

}  // namespace quib

#endif  // QUIB_STUB_ELEVATION_H_
