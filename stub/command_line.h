// The installer's switches, for those who deploy it: read from the command
// line by the usual Windows rules, case-insensitive, unknown ones ignored.
#ifndef QUIB_STUB_COMMAND_LINE_H_
#define QUIB_STUB_COMMAND_LINE_H_

#include "format/quib_format.h"

namespace quib {

// What the command line asked for. All zero and empty when it named no
// switch, which keeps the installer as it is without any.
struct InstallOptions {
  int quiet;                 // /quiet: no window and no message, ever
  int passive;               // /passive: the dialog's progress only, no question
  int help;                  // /?: the switches and exit codes instead of an install
  int elevated;              // /elevated: the run that an unelevated one started with
                             // administrator rights (stub/elevation.cpp); it never asks again,
                             // and its dialog starts as if "Next >" were pressed
  char dir[kPathFieldSize];  // /dir=PATH: the install directory; empty when not given
  char log[kPathFieldSize];  // /log=FILE: where the log goes; empty for none
};

// The options of this run; all zero until ParseCommandLine fills them.
extern InstallOptions g_options;

// Fills `options` (which it clears first) from `line`, a whole command line
// as the system passes it, program name first. Arguments are split as the
// Microsoft C runtime splits them: blanks separate, double quotes group
// blanks, 2n backslashes before a quote give n and the quote acts, 2n+1
// give n and a literal quote. Switch names are matched case-insensitively;
// a value that does not fit its field is cut at 259 characters; when a
// switch is given twice the last one counts.
void ParseCommandLine(const char* line, InstallOptions* options);

// 1 for the characters that separate the arguments of a command line, and
// so end an unquoted program path on it: blank and tab.
inline int IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// 1 when errors end the run at once with no message box: under /quiet or
// /passive.
inline int Unattended() {
  return g_options.quiet | g_options.passive;
}

}  // namespace quib

#endif  // QUIB_STUB_COMMAND_LINE_H_
