#include "stub/target_path.h"

#include "format/text_field.h"
#include "stub/path_variables.h"

namespace quib {

void BuildTargetPath(char* target, const char* name, const char* install_dir) {
  if (ExpandPathVariables(target, kTargetPathSize, name)) return;
  if (name[0] == '\\') {
    // Rooted without a drive: on the install directory's drive.
    target[0] = install_dir[0];
    target[1] = ':';
    size_t len = 2;
    AppendText(target, kTargetPathSize, &len, name);
  } else if (name[0] != 0 && name[1] == ':') {
    // Drive-qualified: the copy the expansion made is the path.
  } else {
    JoinText(target, kTargetPathSize, install_dir, name);
  }
}

}  // namespace quib
