// The installer's plain-text log (/log=FILE): what was installed where, each
// file placed, skipped or failed with its reason, each command started or
// not, and how the run ended. The lines are made here, apart from where
// they go; install_log_win32.cpp opens the file. How the run ends is
// end_run.h's.
#ifndef QUIB_STUB_INSTALL_LOG_H_
#define QUIB_STUB_INSTALL_LOG_H_

#include <stddef.h>
#include <stdint.h>

#include "format/text_field.h"

namespace quib {

// Takes one finished line of `length` bytes, line break included. A sink
// that cannot write drops the line: the log never stops the install.
typedef void (*LogSinkFn)(void* context, const char* line, uint32_t length);

// Where the log goes; a null sink is no log, and every Log call then does
// nothing.
struct InstallLog {
  LogSinkFn sink;
  void* context;
};

// The log of this run; no log until OpenInstallLog sets one.
extern InstallLog g_log;

// The command list, from the start of the install run on; null before. A
// run that ends otherwise than installed logs each of its commands as not
// started.
extern char* g_commands_not_started;

// 1 in an uninstall run, whose outcome is a removal; 0 in an install.
extern int g_removing;

// Capacity of one log line and of one message text with its reason.
const size_t kLogLineSize = 1400;

// Room for the decimal digits of a 32-bit number and their zero byte.
const size_t kDigitsSize = 11;

// Writes `value` in decimal at the end of `digits` (kDigitsSize bytes),
// zero-terminated, and returns where its first digit is.
const char* DecimalDigits(char* digits, uint32_t value);

// Appends `value` in decimal to `out` (capacity `cap`), as AppendText does.
inline void AppendNumber(char* out, size_t cap, size_t* len, uint32_t value) {
  char digits[kDigitsSize];
  AppendText(out, cap, len, DecimalDigits(digits, value));
}

// Appends why something failed: the system's text for `error` (a Windows
// error code), where it has one, and the code itself, as in "There is not
// enough space on the disk. (Windows error 112)". Cut at `cap`.
void AppendReason(char* out, size_t cap, size_t* len, uint32_t error);

// Logs "`label``text`", and with a non-zero `error` ": " and its reason,
// as one line. Lines that do not fit are cut.
void LogLine(const char* label, const char* text, uint32_t error);

// The line that LogLine made last, with its line break, whether or not
// there is a log.
extern char g_log_line[kLogLineSize];

// Logs the outcome: what `exit_code` (one of exit_codes.h) means for an
// install, or for a removal when g_removing, and the code. Before it, unless `exit_code` is
// kExitInstalled, each non-empty command of g_commands_not_started gets "Not started: " and the
// command as written; the list is split in place, so it is told once.
void LogOutcome(unsigned exit_code);

// AppendReason and OpenInstallLog are the Windows half (install_log_win32.cpp).

// Opens `path` (which others may read and add to while it is open) as the
// log of this run: created anew, with its first line, or with `append` set
// kept as it is (the elevated run goes on with the log of the run that
// started it); each line is added at its end. A log that cannot be opened
// is no log. An empty path does nothing.
void OpenInstallLog(const char* path, int append);

}  // namespace quib

#endif  // QUIB_STUB_INSTALL_LOG_H_
