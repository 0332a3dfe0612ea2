// The package as the installer stub holds it: one process-wide record that
// the loader fills once and that every later step of the run reads.
#ifndef QUIB_STUB_PACKAGE_H_
#define QUIB_STUB_PACKAGE_H_

#include "format/package_parser.h"

namespace quib {

// The one package of this process; all zero until LoadPackage fills it.
// Every block it points to lives until the process ends.
extern PackageSettings g_package;

// Cuts the next item off a command list at `*pos`: overwrites the "|" that
// ends it with a zero byte and moves `*pos` past it, or leaves `*pos` on
// the list's terminating zero byte after the last item. Returns the item.
inline char* NextCommand(char** pos) {
  char* item = *pos;
  char* p = item;
  while (*p != 0 && *p != kCommandSeparator) ++p;
  if (*p == kCommandSeparator) *p++ = 0;
  *pos = p;
  return item;
}

}  // namespace quib

#endif  // QUIB_STUB_PACKAGE_H_
