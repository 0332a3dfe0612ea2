// Drives a running installer through window messages, the way a user
// would: it finds the process's windows, reads and types into their
// controls and presses their buttons, and waits for the process to end.
#ifndef QUIB_TESTS_STUB_DIALOG_DRIVER_H_
#define QUIB_TESTS_STUB_DIALOG_DRIVER_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/stub_test_util.h"

namespace quib_test {

// One installer process started by a test; terminated when the object
// goes while the process still runs.
class InstallerProcess {
 public:
  InstallerProcess() = default;
  InstallerProcess(const InstallerProcess&) = delete;
  InstallerProcess& operator=(const InstallerProcess&) = delete;
  ~InstallerProcess();

  // Starts `command_line` in `cwd` (the caller's when empty); a process
  // that this object started before is let go, or ended if it still runs.
  // False, with a test failure, when it cannot be started.
  bool Start(const std::string& command_line, const std::string& cwd = "");

  // Takes the running process `pid`, which another process started, as
  // this object's, as Start would; false, with a test failure, when it
  // cannot be opened.
  bool Attach(DWORD pid);

  // The visible top-level windows of the process at this moment.
  std::vector<HWND> VisibleWindows() const;

  // Waits up to `timeout_ms` for a top-level window of the process that
  // `match` accepts and that is still shown after the match, then until
  // its thread takes messages again; null, with a test failure naming
  // `what`, when none came.
  HWND WaitForWindow(const std::function<bool(HWND)>& match, const std::string& what,
                     DWORD timeout_ms = 30000) const;

  // The install dialog: the window with the directory field.
  HWND WaitForDialog(DWORD timeout_ms = 30000) const;

  // A message box (a dialog without the directory field), described.
  // `box.window` is null when none came.
  Box WaitForBox(DWORD timeout_ms = 30000) const;

  // Presses `button` of the box and waits until the box is gone.
  void Answer(const Box& box, int button) const;

  // Waits up to `timeout_ms` for the process to end; its exit code, or -1
  // with a test failure when it still runs (it is then terminated).
  int WaitForExit(DWORD timeout_ms = 60000);

  // Whether the process has ended.
  bool Ended() const;

  DWORD pid() const { return pid_; }

 private:
  // Lets the process go, ending it first if it still runs.
  void Close();

  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// The text of control `id` of `window`.
std::string ItemText(HWND window, int id);

// The title of `window`.
std::string WindowTitle(HWND window);

// Types `text` into control `id` of `window`, replacing what was there.
void SetItemText(HWND window, int id, const std::string& text);

// Presses button `id` of `window` as a click does.
void Press(HWND window, int id);

// Whether control `id` of `window` is visible, and whether it is enabled.
bool ItemVisible(HWND window, int id);
bool ItemEnabled(HWND window, int id);

// Waits until `window` is gone or hidden, at most `timeout_ms`; true
// when it went.
bool WaitUntilGone(HWND window, DWORD timeout_ms = 30000);

// Whether `window` (a message box, the dialog) has a visible icon control
// that holds an icon.
bool ShowsIcon(HWND window);

// Whether the screen shows `window` or its window at every fourth pixel of
// the rectangle of `window`, no other window lying over it.
bool Uncovered(HWND window);

// The sign that the icon of the message box `box` shows, told by its
// colours: 'i' for the information sign (blue), '!' for the warning sign
// (yellow), 0 for none or another.
char IconSign(HWND box);

// The text of the box that ends an install from the dialog: that `name`
// was installed in `install_dir` (which ends with a backslash), then, after
// a blank line each, the log's lines of the commands that were not started.
std::string InstalledText(const std::string& name, const std::string& install_dir,
                          const std::vector<std::string>& not_started = {});

// Waits for the box that ends an install from the dialog of `installer`,
// expects the caption `name`, the text `text`, the OK button alone and the
// information sign (the warning sign when `warning`), and presses OK.
void AnswerInstalled(const InstallerProcess& installer, const std::string& name,
                     const std::string& text, bool warning = false);

// The folder browser of `installer`, the dialog-class window with a folder
// tree, once it has the title `title`, which is set as the browser starts;
// null, with a test failure, when none came.
HWND WaitForBrowser(const InstallerProcess& installer, const std::string& title);

// Clicks the folder `name` in the folder browser `browser` of `installer`,
// among the folders beside the one the browser opened at. False, after up
// to 5 s, when the browser shows no such folder there.
bool SelectInBrowser(const InstallerProcess& installer, HWND browser, const std::string& name);

}  // namespace quib_test

#endif  // QUIB_TESTS_STUB_DIALOG_DRIVER_H_
