// Reading a QUIBfile's file records for the benchmark's Windows programs,
// which exit with code 3 on a file that is not a package as the maker
// writes it, and making the directories of their stored names.
#ifndef QUIB_BENCH_PACKAGE_RECORDS_H_
#define QUIB_BENCH_PACKAGE_RECORDS_H_

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "format/quib_format.h"

namespace quib_bench {

// The little-endian 32-bit value at the file position.
inline uint32_t ReadU32(FILE* f) {
  unsigned char b[quib::kU32Size] = {0, 0, 0, 0};
  if (fread(b, 1, sizeof(b), f) != sizeof(b)) exit(3);
  return quib::LoadU32(b);
}

// Opens the QUIBfile `path` at its first file record; stores the number of
// files in `*count`.
inline FILE* OpenRecords(const char* path, uint32_t* count) {
  FILE* f = fopen(path, "rb");
  if (f == nullptr ||
      fseek(f, (long)(quib::kPackageOffset + quib::kPresenceOffset), SEEK_SET) != 0) {
    exit(3);
  }
  const int presence = fgetc(f);
  if (presence == EOF) exit(3);
  // The default install directory when present, Name, Text and the silent
  // flag lie between the presence byte and the number of files.
  const long count_at =
      (long)(quib::kPackageOffset + quib::HeaderOffset(presence != 0) + quib::kFileCountOffset);
  if (fseek(f, count_at, SEEK_SET) != 0) exit(3);
  *count = ReadU32(f);
  return f;
}

// Makes the directories of `path`, a Windows path of at most 1,023
// characters, past its first `first` characters (an existing directory):
// one at each backslash, outermost first, those that exist staying; as
// the installer does, not again when they are those of the path before,
// which `last` (1,024 bytes, empty at first) holds.
inline void MakeDirectories(const char* path, size_t first, char* last) {
  const char* slash = strrchr(path, '\\');
  const size_t n = slash != nullptr ? (size_t)(slash - path) : 0;
  if (n <= first || n >= 1024 || (strncmp(path, last, n) == 0 && last[n] == 0)) return;
  memcpy(last, path, n);
  last[n] = 0;
  char dir[1024];
  for (size_t i = 0; i <= n; ++i) {
    if (path[i] == '\\' && i > first) {
      dir[i] = 0;
      CreateDirectoryA(dir, nullptr);
    }
    dir[i] = path[i];
  }
}

}  // namespace quib_bench

#endif  // QUIB_BENCH_PACKAGE_RECORDS_H_
