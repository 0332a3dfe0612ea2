/*
 * Refuses a file whose joining would push the package's compressed data plus its largest single
 * file past kMaxInstallMemory; the table is only read.
 */
#include "maker/install_limit.h"

#include <stdio.h>

namespace quib {

bool FitsInstallLimit(const FileTable* table, int64_t compressed, int64_t uncompressed) {
  const int64_t largest =
      uncompressed > table->largest_uncompressed ? uncompressed : table->largest_uncompressed;
  // A negative size, such as -1 for one that could not be told, never fits. With 10 bytes
  // compressed and a largest file of limit - 10, one more compressed byte is refused.
  return compressed >= 0 && uncompressed >= 0 &&
         (int64_t)table->total_compressed + compressed + largest <= (int64_t)kMaxInstallMemory;
}

void PrintInstallLimitRefusal(const char* path) {
  printf(
      "AddFile: \"%s\" makes the package too large to install: its compressed data and its "
      "largest file must fit in %u MiB together\n",
      path, kMaxInstallMemory >> 20);
}

int CheckInstallLimit(const FileTable* table, const char* path, int64_t compressed,
                      int64_t uncompressed) {
  if (FitsInstallLimit(table, compressed, uncompressed)) return 0;
  PrintInstallLimitRefusal(path);
  return 1;
}

}  // namespace quib
