// The maker's list of packaged files: each file read whole and compressed
// with zlib in one call, then held in memory until the QUIBfile is written.
#ifndef QUIB_MAKER_FILE_TABLE_H_
#define QUIB_MAKER_FILE_TABLE_H_

#include <stdint.h>

#include "format/quib_format.h"

namespace quib {

// One added file. Owns `data` (a malloc block of at least `compressed_size`
// bytes) until WritePackage has written and freed it.
struct FileEntry {
  char out_path[kPathFieldSize];
  char file_name[kPathFieldSize];
  int32_t uncompressed_size;
  int32_t compressed_size;
  unsigned char* data;
};

// The files of one run, in the order they were added.
struct FileTable {
  FileEntry* entries;  // malloc'd array of `capacity` entries, or null
  int32_t count;
  int32_t capacity;
  int32_t total_compressed;
  int32_t total_uncompressed;
  int32_t largest_uncompressed;  // of all entries; 0 while there are none
};

// Capacity of the entries array when it is first allocated; it doubles after.
const int32_t kInitialTableCapacity = 32;

// Longest stored name: output path and file name together.
const unsigned kMaxStoredName = kPathFieldSize - 1;

// Reads the file at `path` (at most 259 characters), compresses it, and
// appends an entry that stores it as `out_path` followed by the part of
// `path` after its last backslash. Returns 0 when the entry was appended;
// 1 when the file was refused, after printing why, except for a stored name
// longer than 259 characters, which is refused in silence. When the array
// cannot grow it prints "Call to malloc() failed! - exiting!" and ends the
// program with exit code 1.
int AddFile(FileTable* table, const char* path, const char* out_path);

}  // namespace quib

#endif  // QUIB_MAKER_FILE_TABLE_H_
