// The end of a maker run: its settings and file table written out as one
// QUIBfile.
#ifndef QUIB_MAKER_PACKAGE_OUTPUT_H_
#define QUIB_MAKER_PACKAGE_OUTPUT_H_

#include <stdio.h>

#include "maker/file_table.h"
#include "maker/maker_settings.h"

namespace quib {

// Writes the whole QUIBfile (stub image, magic, header, file records, command
// list) to `out`, which is open for binary writing at its start, and flushes
// it. Frees each entry's data right after writing it, so it runs once per
// table. Returns 0 when every byte reached the file, 1 on any write error.
int WritePackage(FILE* out, const MakerSettings* settings, FileTable* table);

}  // namespace quib

#endif  // QUIB_MAKER_PACKAGE_OUTPUT_H_
