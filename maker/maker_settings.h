// What a QUIBscript sets: the package's Name and Text, the output file, the
// default install directory, the silent flag and the post-install commands.
#ifndef QUIB_MAKER_MAKER_SETTINGS_H_
#define QUIB_MAKER_MAKER_SETTINGS_H_

#include <stdint.h>

#include "format/quib_format.h"

namespace quib {

// Every text field holds zero-terminated text with zero bytes up to its end,
// always, because the package writer stores fields whole.
struct MakerSettings {
  char name[kTextFieldSize];
  char text[kTextFieldSize];
  char out_file[kPathFieldSize];
  char default_dir[kPathFieldSize];
  int32_t silent;  // 0 or 1
  char commands[kCommandListSize];
};

// Puts `settings` into the state a run starts from: Name and Text "none",
// output file "quib.exe", everything else empty or zero.
void InitMakerSettings(MakerSettings* settings);

}  // namespace quib

#endif  // QUIB_MAKER_MAKER_SETTINGS_H_
