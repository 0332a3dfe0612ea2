/*
 * Fills in the settings a script starts from.
 */
#include "maker/maker_settings.h"

#include <string.h>

#include "format/text_field.h"

namespace quib {

void InitMakerSettings(MakerSettings* settings) {
  // Has to precede the SetField calls, whose defaults it would otherwise wipe.
  memset(settings, 0, sizeof(*settings));
  SetField(settings->name, sizeof(settings->name), "none");
  SetField(settings->text, sizeof(settings->text), "none");
  SetField(settings->out_file, sizeof(settings->out_file), "quib.exe");
}

}  // namespace quib
