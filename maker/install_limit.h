// What the installer can hold: the makers' check that a package stays
// within kMaxInstallMemory as files join it.
#ifndef QUIB_MAKER_INSTALL_LIMIT_H_
#define QUIB_MAKER_INSTALL_LIMIT_H_

#include <stdint.h>

#include "maker/file_table.h"

namespace quib {

// Whether the package of `table` still fits the installer once a file of
// `uncompressed` bytes, compressed to `compressed` bytes, has joined it:
// its compressed data and its largest file together take at most
// kMaxInstallMemory. Returns 0 when it fits; else prints the refusal,
// which names the file at `path`, and returns 1.
int CheckInstallLimit(const FileTable* table, const char* path, int64_t compressed,
                      int64_t uncompressed);

// The test of CheckInstallLimit alone, printing nothing: whether `compressed`
// more bytes of compressed data, and a largest file of `uncompressed` bytes
// unless the table holds a larger one, still fit. Before a file is
// compressed, OpenPendingFile passes the compression bounds of the files
// ahead of it, which are at least their compressed sizes.
bool FitsInstallLimit(const FileTable* table, int64_t compressed, int64_t uncompressed);

// Prints CheckInstallLimit's refusal of the file at `path`.
void PrintInstallLimitRefusal(const char* path);

}  // namespace quib

#endif  // QUIB_MAKER_INSTALL_LIMIT_H_
