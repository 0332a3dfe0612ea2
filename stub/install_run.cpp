#include "stub/install_run.h"

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/command_line.h"
#include "stub/elevation.h"
#include "stub/end_run.h"
#include "stub/file_placement.h"
#include "stub/install_record.h"
#include "stub/install_log.h"
#include "stub/last_error.h"
#include "stub/package.h"
#include "stub/package_check.h"
#include "stub/path_variables.h"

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

// Appends `text` to the command line `line` of length `*len` with its path
// variables expanded, cut at the line's capacity. Returns 1 when a path
// variable was replaced.
int AppendExpanded(char* line, size_t* len, const char* text) {
  const int replaced = ExpandPathVariables(line + *len, kCommandLineSize - *len, text);
  while (line[*len] != 0) ++*len;
  return replaced;
}

// Starts the command line `line` in `dir`, without waiting for it. Returns
// 0 when it started, else the Windows error.
DWORD StartProcess(char* line, const char* dir) {
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  ZeroBytes(&startup, sizeof(startup));
  ZeroBytes(&process, sizeof(process));
  startup.cb = sizeof(startup);
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, dir, &startup,
                      &process)) {
    return LastError();
  }
  // The thread's handle first, then the process's.
  const HANDLE handles[] = {process.hThread, process.hProcess};
  for (HANDLE handle : handles) {
    if (handle != nullptr) CloseHandle(handle);
  }
  return 0;
}

// Starts one post-install command, `item`, from `install_dir`. The program
// is always given to the system as a quoted path, so that no blank of the
// install directory or of a path variable's value can end it early, and a
// program planted at the first blank (C:\Program.exe for C:\Program Files)
// is never started. The path is the text between the author's own quotes,
// or else runs to one of the blanks that the author wrote: each of them is
// tried in turn, as the system tries them on an unquoted command line, until
// a program starts. A command without a program starts nothing. The log
// gets the command line that started, or else the command as written with
// the reason, a line that the closing text gets too. Out of line: inlined,
// it makes the placement's code around it larger than the call.
[[gnu::noinline]] void StartCommand(char* item, const char* install_dir) {
  while (IsBlank(*item)) ++item;
  char line[kCommandLineSize];
  size_t len = 0;
  const char quote[] = "\"";
  // A command that names no path variable is a program in the install
  // directory; one that does is found from its own text (the empty text
  // after the quote).
  const char* base = AppendExpanded(line, &len, item) ? quote + 1 : install_dir;
  const int quoted = *item == '"';
  char* const program = item + quoted;
  char* end = program;
  for (;;) {
    while (*end != 0 && (quoted ? *end != '"' : !IsBlank(*end))) ++end;
    if (end == program) return;
    const char stop = *end;
    *end = 0;
    len = JoinText(line, sizeof(line), quote, base);
    AppendExpanded(line, &len, program);
    AppendText(line, sizeof(line), &len, quote);
    *end = stop;
    AppendExpanded(line, &len, quoted && stop != 0 ? end + 1 : end);
    const DWORD error = StartProcess(line, install_dir);
    if (error == 0) {
      LogLine("Started: ", line, 0);
      return;
    }
    if (quoted || stop == 0) {
      // As the author wrote it, with the last try's reason.
      LogLine("Not started: ", item, error);
      // A blank line, then the log's line.
      AddToClosing("\r\n");
      AddToClosing(g_log_line);
      g_closing.icon = MB_ICONWARNING;
      return;
    }
    ++end;
  }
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
  AddToClosing(g_package.name);
  AddToClosing(" was installed in:\r\n");
  AddToClosing(install_dir);
  AddToClosing("\r\n");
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

}  // namespace quib
