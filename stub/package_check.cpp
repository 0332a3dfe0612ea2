#include "stub/package_check.h"

#include "format/quib_format.h"
#include "stub/file_placement.h"
#include "stub/package.h"
#include "stub/stub_memory.h"

namespace quib {

void CheckPackage() {
  // Kept, a file is inflated once; the bound keeps the memory held within
  // the compressed data, the largest file and as much again as the makers
  // allow those two together.
  uint32_t room = kMaxInstallMemory;
  for (int32_t i = 0; i < g_package.file_count; ++i) {
    PackageEntry* entry = &g_package.entries[i];
    const uint32_t block = entry->uncompressed_size;
    // A run whose user declined elevation goes back to the dialog and may
    // come again: what the check kept then is kept, not inflated again.
    unsigned char* bytes = entry->inflated;
    if (bytes == nullptr) bytes = InflateFile(entry, &entry->uncompressed_size);
    if (block <= room) {
      room -= block;
      entry->inflated = bytes;
    } else {
      ReleaseBlock(bytes);
    }
  }
}

}  // namespace quib
