// The "$" names that the installer stub replaces by directories of the
// machine it runs on, in default install directories, stored names and
// post-install commands.
#ifndef QUIB_STUB_PATH_VARIABLES_H_
#define QUIB_STUB_PATH_VARIABLES_H_

#include <stddef.h>

namespace quib {

// Records the install directory buffer that $INSTDIR, $VISDIR and $DSPDIR
// read at every use; the buffer must stay valid while expansions run. Null,
// as before the first call, makes the install directory count as empty.
void SetInstallDirReference(const char* install_dir);

// Copies `input` to `out` (capacity `cap`, at least 1) with each of
// $PROGRAMFILES, $DESKTOP, $INSTDIR, $VISDIR, $DSPDIR, $WINDIR and $SYSDIR
// (tested in that order, case-sensitive, as prefixes) replaced by its value,
// fetched afresh each time. The output is cut at `cap - 1` characters and
// always terminated, while the scan still runs to the end of the input.
// Returns 1 when at least one name matched, else 0.
int ExpandPathVariables(char* out, size_t cap, const char* input);

}  // namespace quib

#endif  // QUIB_STUB_PATH_VARIABLES_H_
