// Reads the package data behind the stub image into g_package.
#ifndef QUIB_STUB_PACKAGE_LOADER_H_
#define QUIB_STUB_PACKAGE_LOADER_H_

#include "stub/package.h"

namespace quib {

// Result codes of LoadPackage.
enum {
  kLoadOk = 0,          // g_package is filled
  kLoadCannotOpen = 1,  // the file cannot be opened
  kLoadNoPackage = 2,   // fewer than 8 bytes at the offset, or not the magic
  kLoadBadRecord = 3,   // a header text or file record is damaged or cut, or memory ran out
  kLoadBadCommands =
      4,  // the command list length is missing, too large, or the list is unterminated
};

// Clears g_package, then opens the file at `path`, checks the magic at
// `offset` and loads the header, every file record (zlib streams included)
// and the command list into g_package. Returns one of the codes above. A
// Name, Text or default install directory, or a stored name of the full
// 260 bytes, that holds no zero byte gives kLoadBadRecord; a command list
// of 2,080 bytes with no zero byte gives kLoadBadCommands. What was read
// before a failure stays in g_package; memory is never released.
int LoadPackage(const char* path, uint32_t offset);

}  // namespace quib

#endif  // QUIB_STUB_PACKAGE_LOADER_H_
