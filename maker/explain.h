// What the maker adds on standard error to a failure's message: what it
// tried, and where.
#ifndef QUIB_MAKER_EXPLAIN_H_
#define QUIB_MAKER_EXPLAIN_H_

#include <stddef.h>

namespace quib {

// Whether `name` is taken relative to the current directory: it starts with
// neither a separator nor a drive.
bool IsRelativeName(const char* name);

// Prints on standard error, as perror does, `prefix`, a colon, a blank and
// the system's text for errno, behind what standard output holds.
void PrintError(const char* prefix);

// Prints on standard error `format` with its arguments, printf-style,
// behind what standard output holds: its buffer is flushed first, so that
// a log that takes both streams has them in order.
void Explain(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints on standard error, behind what standard output holds, `what` and
// the quoted `name`; for a relative name " in the current directory" and
// that directory, quoted; then `format` with its arguments, printf-style.
void ExplainName(const char* what, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Prints on standard error, behind what standard output holds, the quoted
// file pattern `pattern` of an AddFile line, the folder that it was looked
// for in (its text up to its last backslash, and the current directory for
// a relative one), and `reason`.
void ExplainPattern(const char* pattern, const char* reason);

// Room for the folder and the command of NoteScriptElsewhere.
const size_t kScriptFolderSize = 1024;
const size_t kScriptCommandSize = 2048;

// Notes, for the rest of the run, that the QUIBscript lies in the folder
// `folder` (as the command line named it), which is not the current
// directory, and that `command` would run the maker in it. Texts that do
// not fit kScriptFolderSize and kScriptCommandSize leave no note.
void NoteScriptElsewhere(const char* folder, const char* command);

// After the explanation of a relative name that was not found: when a
// note says that the script lies in another folder, prints on standard
// error, behind what standard output holds, that the names of a script
// are taken relative to the current directory, and how to run the maker
// in the script's folder.
void ExplainScriptElsewhere();

}  // namespace quib

#endif  // QUIB_MAKER_EXPLAIN_H_
