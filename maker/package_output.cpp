#include "maker/package_output.h"

#include <stdlib.h>

#include "format/package_writer.h"
#include "format/text_field.h"

namespace quib {

int WritePackage(FILE* out, const MakerSettings* settings, FileTable* table) {
  // A failed write does not stop the pass: every entry's data is still freed,
  // and the result reports the first failure.
  int failed = WritePackageHead(out, settings->default_dir, settings->name, settings->text,
                                settings->silent, table->count);
  for (int32_t i = 0; i < table->count; ++i) {
    FileEntry* entry = &table->entries[i];
    // The file table never holds an entry whose joined name passes the
    // field, but the join is bounded all the same.
    char stored_name[kPathFieldSize];
    JoinText(stored_name, sizeof(stored_name), entry->out_path, entry->file_name);
    failed |= WriteFileRecord(out, stored_name, entry->compressed_size, entry->uncompressed_size,
                              entry->data);
    free(entry->data);
    entry->data = nullptr;
  }
  failed |= WriteCommandList(out, settings->commands);
  if (fflush(out) != 0 || ferror(out)) failed = 1;
  return failed;
}

}  // namespace quib
