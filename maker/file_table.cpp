#include "maker/file_table.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "format/text_field.h"
#include "maker/install_limit.h"
#include "maker/platform.h"

namespace quib {

// Makes room for one more entry, doubling the capacity. Ends the program
// when the array cannot grow: nothing sensible can follow.
static void GrowTable(FileTable* table) {
  if (table->count < table->capacity) return;
  const int32_t capacity = table->capacity == 0 ? kInitialTableCapacity : table->capacity * 2;
  void* grown =
      capacity > 0 ? realloc(table->entries, (size_t)capacity * sizeof(FileEntry)) : nullptr;
  if (grown == nullptr) {
    printf("Call to malloc() failed! - exiting!\n");
    exit(1);
  }
  table->entries = static_cast<FileEntry*>(grown);
  table->capacity = capacity;
}

// Compression bound of zlib's one-shot compress for `size` bytes; computed
// in 64 bits so that no 32-bit size can overflow it.
static uint64_t CompressionBound(int32_t size) {
  return (uint64_t)size + (uint64_t)size / 100 + 12;
}

int AddFile(FileTable* table, const char* path, const char* out_path) {
  const char* file_name = path;
  for (const char* p = path; *p != 0; ++p) {
    if (*p == '\\') file_name = p + 1;
  }
  if (strlen(out_path) + strlen(file_name) > kMaxStoredName) return 1;

  GrowTable(table);

  FILE* in = OpenInputFile(path);
  if (in == nullptr) {
    perror("AddFile");
    return 1;
  }
  // A size that cannot be told is one beyond what a 32-bit C library can
  // tell. Refused before it is read: a file larger than the installer can
  // hold is of no use, however well it compresses.
  const long end = fseek(in, 0, SEEK_END) == 0 ? ftell(in) : -1L;
  if (CheckInstallLimit(table, path, 0, end) != 0) {
    fclose(in);
    return 1;
  }
  // The uncompressed total is 32-bit signed in the table.
  if ((int64_t)table->total_uncompressed + end > INT32_MAX) {
    printf("AddFile: \"%s\" is too large for a QUIBfile\n", path);
    fclose(in);
    return 1;
  }
  const int32_t size = (int32_t)end;
  const uint64_t bound = CompressionBound(size);

  unsigned char* input = static_cast<unsigned char*>(malloc(size > 0 ? (size_t)size : 1));
  unsigned char* output =
      bound <= SIZE_MAX ? static_cast<unsigned char*>(malloc((size_t)bound)) : nullptr;
  if (input == nullptr || output == nullptr) {
    free(input);
    free(output);
    printf("AddFile: could not allocate memory\n");
    fclose(in);
    return 1;
  }

  const bool read_whole =
      fseek(in, 0, SEEK_SET) == 0 && fread(input, 1, (size_t)size, in) == (size_t)size;
  fclose(in);
  if (!read_whole) {
    // A read error, or a file that shrank while it was read: what would go
    // into the package is not the file.
    free(input);
    free(output);
    printf("AddFile: could not read \"%s\"\n", path);
    return 1;
  }

  uLongf compressed_size = (uLongf)bound;
  const int result = compress(output, &compressed_size, input, (uLong)size);
  free(input);
  if (result != Z_OK) {
    free(output);
    printf("AddFile: could not allocate memory\n");
    return 1;
  }
  if (CheckInstallLimit(table, path, (int64_t)compressed_size, size) != 0) {
    free(output);
    return 1;
  }

  FileEntry* entry = &table->entries[table->count];
  entry->data = output;
  entry->compressed_size = (int32_t)compressed_size;
  entry->uncompressed_size = size;
  SetField(entry->out_path, sizeof(entry->out_path), out_path);
  SetField(entry->file_name, sizeof(entry->file_name), file_name);
  table->total_compressed += entry->compressed_size;
  table->total_uncompressed += size;
  if (size > table->largest_uncompressed) table->largest_uncompressed = size;
  table->count++;
  return 0;
}

}  // namespace quib
