// The "$" names that the installer stub replaces by directories of the
// machine it runs on, in default install directories, stored names and
// post-install commands.
#ifndef QUIB_STUB_PATH_VARIABLES_H_
#define QUIB_STUB_PATH_VARIABLES_H_

#include <stddef.h>

namespace quib {

// The install directory reference: the run's install directory buffer
// (260 bytes, owned by start-up), as RunInstaller records it. $INSTDIR,
// $VISDIR and $DSPDIR read it at every use, and the install dialog stores
// the user's choice through it. Null, as before it is recorded, makes the
// install directory count as empty.
extern char* g_install_dir_reference;

// Copies `input` to `out` (capacity `cap`, at least 1) with each of
// $PROGRAMFILES, $DESKTOP, $INSTDIR, $VISDIR, $DSPDIR, $WINDIR and $SYSDIR
// (tested in that order, case-sensitive, as prefixes) replaced by its value,
// fetched afresh each time. The output is cut at `cap - 1` characters and
// always terminated, while the scan still runs to the end of the input.
// Returns 1 when at least one name matched, else 0.
int ExpandPathVariables(char* out, size_t cap, const char* input);

}  // namespace quib

#endif  // QUIB_STUB_PATH_VARIABLES_H_
