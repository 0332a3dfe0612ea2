// Where a packaged file goes: its target path, built from its stored name
// and the install directory.
#ifndef QUIB_STUB_TARGET_PATH_H_
#define QUIB_STUB_TARGET_PATH_H_

#include <stddef.h>

namespace quib {

// Capacity of a composed target path.
const size_t kTargetPathSize = 1024;

// Builds in `target` (kTargetPathSize bytes) the target path of the stored
// name `name` under `install_dir` (ending with a backslash): a name with
// path variables is their expansion (ExpandPathVariables); a name rooted
// without a drive ("\x") is on the install directory's drive; a
// drive-qualified one ("C:x") is the name itself; any other is in
// `install_dir`. Cut at kTargetPathSize - 1 characters and terminated.
void BuildTargetPath(char* target, const char* name, const char* install_dir);

}  // namespace quib

#endif  // QUIB_STUB_TARGET_PATH_H_
