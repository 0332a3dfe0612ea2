#include "format/package_writer.h"

#include <stdlib.h>
#include <string.h>

#include "format/text_field.h"

namespace quib {

void InitMakerSettings(MakerSettings* settings) {
  memset(settings, 0, sizeof(*settings));
  SetField(settings->name, sizeof(settings->name), "none");
  SetField(settings->text, sizeof(settings->text), "none");
  SetField(settings->out_file, sizeof(settings->out_file), "quib.exe");
}

int WriteU32(FILE* out, uint32_t value) {
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = (unsigned char)(value >> (8 * i));
  return fwrite(bytes, 1, sizeof(bytes), out) == sizeof(bytes) ? 0 : 1;
}

// Writes `size` bytes; 0 when all of them were taken, 1 otherwise.
static int WriteBytes(FILE* out, const void* data, size_t size) {
  if (size == 0) return 0;
  return fwrite(data, 1, size, out) == size ? 0 : 1;
}

int WritePackage(FILE* out, const MakerSettings* settings, FileTable* table) {
  // A failed write does not stop the pass: every entry's data is still freed,
  // and the result reports the first failure.
  int failed = 0;
  failed |= WriteBytes(out, kStubImage, sizeof(kStubImage));
  failed |= WriteBytes(out, kMagic, kMagicSize);
  const unsigned char presence = (unsigned char)settings->default_dir[0];
  failed |= WriteBytes(out, &presence, 1);
  if (presence != 0)
    failed |= WriteBytes(out, settings->default_dir, sizeof(settings->default_dir));
  failed |= WriteBytes(out, settings->name, sizeof(settings->name));
  failed |= WriteBytes(out, settings->text, sizeof(settings->text));
  failed |= WriteU32(out, (uint32_t)settings->silent);
  failed |= WriteU32(out, (uint32_t)table->count);

  for (int32_t i = 0; i < table->count; ++i) {
    FileEntry* entry = &table->entries[i];
    // The file table never holds an entry whose joined name passes the
    // field, but the join is bounded all the same.
    char stored_name[kPathFieldSize];
    JoinText(stored_name, sizeof(stored_name), entry->out_path, entry->file_name);
    const size_t name_length = strlen(stored_name) + 1;
    failed |= WriteU32(out, (uint32_t)name_length);
    failed |= WriteBytes(out, stored_name, name_length);
    failed |= WriteU32(out, (uint32_t)entry->compressed_size);
    failed |= WriteU32(out, (uint32_t)entry->uncompressed_size);
    failed |= WriteBytes(out, entry->data, (size_t)entry->compressed_size);
    free(entry->data);
    entry->data = nullptr;
  }

  const size_t list_length = strnlen(settings->commands, sizeof(settings->commands) - 1) + 1;
  failed |= WriteU32(out, (uint32_t)list_length);
  failed |= WriteBytes(out, settings->commands, list_length - 1);
  const char zero = 0;
  failed |= WriteBytes(out, &zero, 1);
  if (fflush(out) != 0 || ferror(out)) failed = 1;
  return failed;
}

}  // namespace quib
