// Reads the package data behind the stub image into g_package.
#ifndef QUIB_STUB_PACKAGE_LOADER_H_
#define QUIB_STUB_PACKAGE_LOADER_H_

#include <windows.h>

#include "stub/package.h"
#include "format/package_parser.h"

namespace quib {

// Clears g_package, then opens the file at `path`, moves to `offset` and
// reads the package data there into g_package with ParsePackage, every
// block from GlobalAlloc. Returns kLoadCannotOpen when the file cannot be
// opened, else ParsePackage's result. What was read before a failure stays
// in g_package; memory is never released.
int LoadPackage(const char* path, uint32_t offset);

// LoadPackage on the stub's own file, opened by its wide name with
// OpenByLongName: whatever characters its folders have, and past 259
// characters. The file stays open for reading, as g_own_file.
int LoadOwnPackage(uint32_t offset);

// The stub's own file, open for reading since LoadOwnPackage (others may
// read it too, and move it, an uninstaller itself); INVALID_HANDLE_VALUE
// or null when it is not open.
extern HANDLE g_own_file;

// Reads the first kPackageOffset bytes of the own file, the stub image,
// into `image`. Returns 1 when all of them were read.
int ReadOwnImage(unsigned char* image);

// Reads `n` bytes of the own file from `offset` on into `out`. Returns how
// many it read.
uint32_t ReadOwnFile(uint32_t offset, unsigned char* out, uint32_t n);

// The characters that OpenByLongName may write before the name it opens.
const int kLongNameRoom = 6;

// Opens the file `name` (a full path: on a drive, on a network share, or in
// the "\\?\" form) for reading, as LoadPackage does but letting others
// move it, at any length: by
// the "\\?\" form of the path, which it writes into the kLongNameRoom
// characters before `name` and over its first one. INVALID_HANDLE_VALUE
// when it cannot be opened.
HANDLE OpenByLongName(wchar_t* name);

}  // namespace quib

#endif  // QUIB_STUB_PACKAGE_LOADER_H_
