// The install run: check the whole package, place every packaged file, then
// start the post-install commands.
#ifndef QUIB_STUB_INSTALL_RUN_H_
#define QUIB_STUB_INSTALL_RUN_H_

#include <windows.h>

namespace quib {

// Checks the whole package (CheckPackage) before anything is created on
// disk, makes sure that the run may write into `install_dir` (ending with a
// backslash) with EnsureInstallRights, which may end the run in an elevated
// one; then places all files with PlaceFiles (`window` may be null), then
// starts each command of g_package's command list in list order, with
// `install_dir` as current directory, without waiting for it.
// The program goes to the system as a quoted path: the text between the
// command's own quotes, or up to one of its blanks (the first at which a
// program starts); a command without path variables has `install_dir` put
// in front of it. An empty or blank item starts nothing; a command that
// cannot be started is passed over, and logged with its reason. With a
// `window` and someone to ask (not /quiet or /passive), ends with a box
// under the package's Name: that it was installed in `install_dir`, and the
// log's line of each command that was not started. Splits the command list
// in place, so it runs once per process. Returns 1 after the commands and
// the box; 0, having placed nothing, when the dialog's user declined the
// administrator rights that the directory needs. Before anything is
// created on disk, checks the whole package (CheckPackage). When the run
// ends before the commands (a damaged package, no memory, abort, a file
// that cannot be placed unattended), the log tells each of them as not
// started.
int PerformInstall(HWND window, const char* install_dir);

}  // namespace quib

#endif  // QUIB_STUB_INSTALL_RUN_H_
