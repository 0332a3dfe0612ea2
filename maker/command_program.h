// What the installer starts for a post-install command, as far as the maker
// can tell before the install: Windows starts programs, not documents.
#ifndef QUIB_MAKER_COMMAND_PROGRAM_H_
#define QUIB_MAKER_COMMAND_PROGRAM_H_

#include <stddef.h>

namespace quib {

// Results of FindCommandProgram.
enum CommandProgram {
  kCommandStartsProgram = 0,  // a try names a program, or may: the command may start
  kCommandNamesNothing,       // the command is empty or blank: the installer starts nothing
  kCommandNamesDocument,      // no try names a program: Windows starts none of them
};

// Looks at `command`, a command of code page `code_page` as an ExecFile line
// gives it, the way the installer splits it: after its leading blanks (space
// and tab), the program is the text between its own quotes when it begins
// with one, or else the text up to one of its blanks, each tried in turn, up
// to the end. A try names a program when its last name (after the last
// backslash or slash) has the extension .exe, .com, .bat or .cmd, in any
// case, or none, to which Windows adds .exe. When no try does, copies the
// first try into `document` (capacity `cap`, at least 1), cut at a whole
// character where it does not fit, and returns kCommandNamesDocument.
int FindCommandProgram(unsigned code_page, const char* command, char* document, size_t cap);

}  // namespace quib

#endif  // QUIB_MAKER_COMMAND_PROGRAM_H_
