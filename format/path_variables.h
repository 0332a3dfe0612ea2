// The path variables: the "$" names that the installer replaces by
// directories of the machine it runs on, in default install directories,
// stored names and post-install commands, each name a "$" and upper-case
// letters, matched byte for byte. The installer expands them
// (stub/path_variables.h); the maker looks for them in the names it stores.
#ifndef QUIB_FORMAT_PATH_VARIABLES_H_
#define QUIB_FORMAT_PATH_VARIABLES_H_

namespace quib {

// The kinds of path variable, in the order in which the installer tests
// their names: the first that a text begins with is the one replaced.
enum PathVariableKind {
  kProgramFilesVariable,  // "$PROGRAMFILES": the Program Files directory
  kDesktopVariable,       // "$DESKTOP": the user's desktop
  kInstallDirVariable,    // "$INSTDIR": the install directory
  kVisDirVariable,        // "$VISDIR": the host's folder of its "VISDir" setting
  kDspDirVariable,        // "$DSPDIR": the host's folder of its "DSPDir" setting
  kWindowsDirVariable,    // "$WINDIR": the Windows directory
  kSystemDirVariable,     // "$SYSDIR": the system directory
  kPathVariableCount
};

// Their names by kind, one after the other, each ended by its zero byte:
// one text, not a table of pointers, each of which would cost the
// installer a base relocation.
const char kPathVariableNames[] =
    "$PROGRAMFILES\0$DESKTOP\0$INSTDIR\0$VISDIR\0$DSPDIR\0$WINDIR\0$SYSDIR";

// The name of the path variable of kind `kind` (0 to kPathVariableCount - 1)
// in kPathVariableNames.
inline const char* PathVariableName(int kind) {
  const char* name = kPathVariableNames;
  for (; kind > 0; --kind) {
    while (*name++ != 0) {
    }
  }
  return name;
}

}  // namespace quib

#endif  // QUIB_FORMAT_PATH_VARIABLES_H_
