// The package as the installer stub holds it: one process-wide record that
// the loader fills once and that every later step of the run reads.
#ifndef QUIB_STUB_PACKAGE_H_
#define QUIB_STUB_PACKAGE_H_

#include <stdint.h>

#include "format/quib_format.h"

namespace quib {

// One packaged file as loaded. `name` is zero-terminated inside its field and
// zero after the text; `compressed_data` points to a block of exactly
// `compressed_size` bytes (at least one byte is allocated) that lives until
// the process ends.
struct PackageEntry {
  char name[kPathFieldSize];
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  unsigned char* compressed_data;
};

// The package header, the file records and the command list. Every text is
// zero-terminated inside its field once LoadPackage has returned 0.
struct PackageSettings {
  char default_dir[kPathFieldSize];  // empty when the package has none
  char name[kTextFieldSize];         // also the caption of the run's messages
  char text[kTextFieldSize];
  int32_t silent;                   // any value but 0 means silent
  int32_t file_count;               // 0 or less: no records
  PackageEntry* entries;            // file_count records, or null
  char commands[kCommandListSize];  // "|first|second"; split in place by the run
};

// The one package of this process; all zero until LoadPackage fills it.
extern PackageSettings g_package;

}  // namespace quib

#endif  // QUIB_STUB_PACKAGE_H_
