// Reads the package data behind the stub image into g_package.
#ifndef QUIB_STUB_PACKAGE_LOADER_H_
#define QUIB_STUB_PACKAGE_LOADER_H_

#include "stub/package.h"
#include "format/package_parser.h"

namespace quib {

// Clears g_package, then opens the file at `path`, moves to `offset` and
// reads the package data there into g_package with ParsePackage, every
// block from GlobalAlloc. Returns kLoadCannotOpen when the file cannot be
// opened, else ParsePackage's result. What was read before a failure stays
// in g_package; memory is never released.
int LoadPackage(const char* path, uint32_t offset);

}  // namespace quib

#endif  // QUIB_STUB_PACKAGE_LOADER_H_
