// Windows's rules for file names and search patterns, as plain text
// functions. The POSIX maker applies them to every name a script gives, so
// that it opens and finds what the Windows maker does; both makers order
// what a search finds with the same key.
#ifndef QUIB_MAKER_NAME_RULES_H_
#define QUIB_MAKER_NAME_RULES_H_

#include <stddef.h>

namespace quib {

// The order of search results on every platform: by name with the ASCII
// letters folded to upper case, then by the exact bytes, so that names
// differing only in case keep one order too. Returns <0, 0 or >0.
int CompareFoundNames(const char* a, const char* b);

// Whether `a` and `b` are one name apart from the case of ASCII letters,
// which is how the makers match a name to the entries of a directory and a
// script's keyword to the statements.
bool SameNameIgnoringCase(const char* a, const char* b);

// Result codes of NormalizeWindowsPath.
const int kPathOk = 0;
const int kPathTooLong = 1;       // the result would not fit `cap`
const int kPathNamesNothing = 2;  // the path is empty

// How NormalizeWindowsPath treats the last component.
const int kNameForOpen = 0;    // a file to open or create
const int kNameForSearch = 1;  // a search mask: the dot of a final "*." stays

// Rewrites `path` (either slash separates) the way Windows resolves a name
// before it reaches the file system, into `out` with "/" between the
// components and a leading "/" for a rooted path:
// - "." components are dropped, and ".." drops the component before it;
// - a component other than the last loses one trailing period;
// - the last component loses all its trailing blanks and periods (for a
//   search, the period of a final "*." stays).
// A path that ends in a separator, or whose last component is left empty,
// names a directory and keeps a trailing "/"; what leaves no component at
// all names the current directory, ".". Returns one of the kPath codes.
int NormalizeWindowsPath(const char* path, int mode, char* out, size_t cap);

// Length of the directory part of `path`: up to and including its last
// byte that is one of `separators`, 0 when it has none. Byte by byte: for
// the paths that the maker converts, a UTF-8 script's and a search's found
// names, that is the same as by characters, since it refuses every one
// whose double-byte character has a backslash as its second byte
// (TextToCodePage and FoundNameToCodePage, maker/text_encoding.h), and no
// code page has a slash or a colon for a second byte. A script written in
// code-page bytes is taken as those bytes, each 0x5C a backslash.
size_t DirectoryLength(const char* path, const char* separators);

// Length of the folder in front of the file name of the Windows path
// `path`: up to and including its last separator (either slash), or its
// drive ("C:x" is x in the current folder of drive C); 0 for a name in the
// current folder.
size_t WindowsFolderLength(const char* path);

// What keeps a name from being one that Windows can hold.
enum WindowsNameFault {
  kNameHeld = 0,        // Windows can hold it
  kNameIsDevice,        // Windows takes it for a device
  kNameHoldsForbidden,  // it holds a character that no Windows name holds
};

// Why CheckWindowsName or CheckWindowsPath refused a name.
struct NameFault {
  int fault;                // a WindowsNameFault
  char device[8];           // kNameIsDevice: the device, in upper case ("NUL")
  unsigned char character;  // kNameHoldsForbidden: the character
  size_t start;             // where in the text the component at fault starts
  size_t length;            // and its length
};

// Whether Windows can hold the name `name` (one component, `length` bytes
// of code page `code_page`) as the name of a file or a folder, else why
// not, in `fault`. Windows takes a name for a device when its text up to
// the first period, less its trailing blanks, is CON, PRN, AUX, NUL, COM1
// to COM9, LPT1 to LPT9, CONIN$ or CONOUT$, in any case: so "nul.txt",
// "Con", "aux .x", "com1.tar.gz" and "NUL." are all devices, and a file of
// such a name would be the device. No name holds one of " * : < > ? | \ /
// or a control character 0x01 to 0x1F; in a search pattern
// (`is_pattern`), * ? < > " are its wildcards. The characters are the code
// page's: the second byte of a double-byte character is part of it, even
// where it has the value of "|". Returns kNameHeld or the fault.
int CheckWindowsName(const char* name, size_t length, unsigned code_page, bool is_pattern,
                     NameFault* fault);

// CheckWindowsName for every folder of the output path `out_path`, a path
// of code page `code_page` whose folders end with backslashes: a drive
// ("C:") may stand at its start. Returns kNameHeld or the first fault, with
// its folder's place in `out_path`.
int CheckWindowsPath(const char* out_path, unsigned code_page, NameFault* fault);

// Writes AddFile's message for a name that CheckWindowsName refused into
// `message` (capacity `cap`); for a stored name that CheckWindowsPath
// refused when `stored_name` is set, naming the folder at fault. The name
// is shown as stored, its control characters as \xNN.
void FormatWindowsNameRefusal(const char* name, bool stored_name, const NameFault* fault,
                              char* message, size_t cap);

// True when `c` cannot stand in a Windows file name: the wildcards
// * ? < > ", the bar, and the control characters.
bool IsForbiddenInName(char c);

// True for the wildcards of a search mask: * ? and the DOS wildcards < > ".
bool IsWildcard(char c);

// True when the search mask `mask` (a last component) holds a wildcard, so
// that it may find more than the one name it spells.
bool HasWildcards(const char* mask);

// Turns the search mask `mask` into the expression that MatchesExpression
// takes, in `out` (capacity `cap`): "*" and "*.*" alone become "*", which
// matches every name; otherwise "?" becomes DOS_QM, a "." before "?" or
// "*" becomes DOS_DOT, and a final "*." becomes DOS_STAR. Returns false
// when the expression does not fit.
bool PrepareSearchExpression(const char* mask, char* out, size_t cap);

// Whether `name` matches `expression`, as the file system decides: "*"
// matches any run of characters; DOS_STAR any run that does not take the
// name's last period; DOS_QM one character other than a period, or nothing
// at a period or at the end; DOS_DOT a period, or nothing at the end.
// Other characters match themselves, ASCII letters in either case. A
// character is a whole UTF-8 sequence where one stands, else a byte.
bool MatchesExpression(const char* expression, const char* name);

// The path variable (format/path_variables.h) that `text` begins with, as
// the installer matches one:
// byte for byte, with regard to case, nothing required after it. Returns
// the variable, or null when `text` begins with none.
const char* PathVariableAt(const char* text);

// The first path variable that the installer would replace in `text`, or
// null when it would replace none: "$instdir" and "a$b" hold none.
const char* FindPathVariable(const char* text);

// The three DOS wildcards, as Windows spells them.
const char kDosStar = '<';
const char kDosQm = '>';
const char kDosDot = '"';

}  // namespace quib

#endif  // QUIB_MAKER_NAME_RULES_H_
