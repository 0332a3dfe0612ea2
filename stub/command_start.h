// Starting one post-install command: the program's path found in the
// command as the author wrote it, tried at each of its blanks as the
// system tries an unquoted command line. The decisions are here, apart from
// the process that the system starts (command_start_win32.cpp) and from what
// the run makes of a command that did not start (install_run.cpp), so that
// the fuzz targets run them natively with a machine held in memory
// (fuzz/stub_environment.cpp).
#ifndef QUIB_STUB_COMMAND_START_H_
#define QUIB_STUB_COMMAND_START_H_

#include <stddef.h>
#include <stdint.h>

namespace quib {

// Capacity of a composed command line.
const size_t kCommandLineSize = 1024;

// Starts one post-install command, `item` (an item of the command list),
// from `install_dir` (ending with a backslash). The program is always
// given to the system as a quoted path, so that no blank of the install
// directory or of a path variable's value can end it early, and a program
// planted at the first blank (C:\Program.exe for C:\Program Files) is
// never started. The path is the text between the author's own quotes, or
// else runs to one of the blanks that the author wrote: each of them is
// tried in turn, as the system tries them on an unquoted command line,
// until a program starts. A command that names no path variable is a
// program in `install_dir`; one that does is found from its own text. A
// command without a program starts nothing. The log gets the command line
// that started, or else the command as written with the reason, and then
// NoteCommandNotStarted is called. `item` is changed while it is tried and
// is as it was on return.
void StartCommand(char* item, const char* install_dir);

// Starts the command line `line` (which the system may change) with `dir`
// as its current directory, without waiting for it. Returns 0 when it
// started, else the Windows error.
uint32_t StartProcess(char* line, const char* dir);

// Takes a command that could not be started, whose log line g_log_line
// holds (install_run.cpp: a line of the box that ends the dialog's run).
void NoteCommandNotStarted();

}  // namespace quib

#endif  // QUIB_STUB_COMMAND_START_H_
