#include "stub/install_run.h"

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/command_start.h"
#include "stub/elevation.h"
#include "stub/end_run.h"
#include "stub/file_placement.h"
#include "stub/install_record.h"
#include "stub/install_log.h"
#include "stub/package.h"
#include "stub/package_check.h"

namespace quib {

namespace {

// The text of the box that ends the dialog's run: that the package was
// installed and where, then the log's line of each command that could not
// be started; cut beyond its capacity. Not on the stack, where the file
// placement's buffers already take most of the one page that a program
// without a C runtime's stack probes may use.
struct ClosingText {
  char text[4096];
  size_t len;
  unsigned icon;  // MB_ICONWARNING once a command was not started
};
ClosingText g_closing;

// Appends `text` to the closing text.
void AddToClosing(const char* text) {
  AppendText(g_closing.text, sizeof(g_closing.text), &g_closing.len, text);
}

}  // namespace

int PerformInstall(HWND window, const char* install_dir) {
  LogLine("Install directory: ", install_dir, 0);
  char* pos = g_package.commands;
  // The loader saw the list terminated inside its field; this keeps the
  // scan inside it all the same.
  g_package.commands[kCommandListSize - 1] = 0;
  // Until they start, a run that ends otherwise than installed logs them
  // as not started, also one that goes back to the dialog and is cancelled
  // there.
  g_commands_not_started = pos;
  // Nothing is created or changed on disk before the whole package has
  // passed its check: a damaged package never asks for elevation either.
  CheckPackage();
  if (EnsureInstallRights(window, install_dir) != 0) return 0;
  PlaceFiles(window, install_dir);
  RegisterInstall(install_dir);

  // The closing text's lines end with a line break, as the log's lines do;
  // the last one loses it when it is shown.
  g_closing.len = AppendTexts(g_closing.text, sizeof(g_closing.text), g_closing.len, g_package.name,
                              " was installed in:\r\n", install_dir, "\r\n", nullptr);
  while (*pos != 0) StartCommand(NextCommand(&pos), install_dir);
  // The dialog's user learns the outcome; unattended, the log and the exit
  // code tell it (ShowMessage shows nothing then).
  if (window != nullptr) {
    g_closing.text[g_closing.len - 2] = 0;
    ShowMessage(window, g_closing.text, g_package.name,
                g_closing.icon != 0 ? g_closing.icon : MB_ICONINFORMATION);
  }
  return 1;
}

void NoteCommandNotStarted() {
  // A blank line, then the log's line.
  AddToClosing("\r\n");
  AddToClosing(g_log_line);
  g_closing.icon = MB_ICONWARNING;
}

}  // namespace quib
