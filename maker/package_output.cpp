#include "maker/package_output.h"

#include <errno.h>
#include <stdlib.h>

#include "format/package_writer.h"
#include "format/text_field.h"

namespace quib {

// Keeps the errno value of the first failed write in `*error`.
static int Note(int failed, int* error) {
  if (failed != 0 && *error == 0) *error = errno != 0 ? errno : EIO;
  return failed;
}

int WritePackageStart(FILE* out, const MakerSettings* settings, int32_t file_count, int* error) {
  errno = 0;
  return Note(WritePackageHead(out, settings->default_dir, settings->name, settings->text,
                               settings->silent, file_count),
              error);
}

int WritePackageEntry(FILE* out, FileEntry* entry, int* error) {
  errno = 0;
  // The file table never holds an entry whose joined name passes the
  // field, but the join is bounded all the same.
  char stored_name[kPathFieldSize];
  JoinText(stored_name, sizeof(stored_name), entry->out_path, entry->file_name);
  const int failed = Note(WriteFileRecord(out, stored_name, entry->compressed_size,
                                          entry->uncompressed_size, entry->data),
                          error);
  free(entry->data);
  entry->data = nullptr;
  return failed;
}

int WritePackageEnd(FILE* out, const MakerSettings* settings, int* error) {
  errno = 0;
  int failed = Note(WriteCommandList(out, settings->commands), error);
  failed |= Note(fflush(out) != 0 || ferror(out), error);
  return failed;
}

int WritePackage(FILE* out, const MakerSettings* settings, FileTable* table) {
  // A failed write does not stop the pass: every entry's data is still freed,
  // and the result reports the first failure.
  int error = 0;
  int failed = WritePackageStart(out, settings, table->count, &error);
  for (int32_t i = 0; i < table->count; ++i) {
    failed |= WritePackageEntry(out, &table->entries[i], &error);
  }
  failed |= WritePackageEnd(out, settings, &error);
  if (failed) errno = error;
  return failed;
}

int OpenOutput(const MakerDisk* disk, const char* path, OutputFile* output) {
  output->stream = nullptr;
  output->buffer = nullptr;
  output->replace_failed = 0;
  output->temp[0] = 0;
  const int refused = disk->probe(disk->context, path, &output->is_device);
  if (refused != 0) return refused;
  output->stream = output->is_device
                       ? disk->open_write(disk->context, path)
                       : CreateFileBeside(disk, path, output->temp, sizeof(output->temp));
  if (output->stream == nullptr) return errno;
  // Without memory for the buffer the stream keeps its own, as does a
  // stream that holds its bytes in memory, which has no file beneath it and
  // no buffer to change.
  if (fileno(output->stream) < 0) return 0;
  output->buffer = static_cast<char*>(malloc(kOutputBufferSize));
  if (output->buffer != nullptr &&
      setvbuf(output->stream, output->buffer, _IOFBF, kOutputBufferSize) != 0) {
    free(output->buffer);
    output->buffer = nullptr;
  }
  return 0;
}

int FinishOutput(const MakerDisk* disk, OutputFile* output, const char* path, int write_error) {
  int error = write_error;
  // Closing is the last chance for the file system to refuse the data.
  if (fclose(output->stream) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  output->stream = nullptr;
  free(output->buffer);
  output->buffer = nullptr;
  if (output->is_device) return error;
  if (error == 0) {
    error = disk->replace(disk->context, output->temp, path);
    output->replace_failed = error != 0;
  }
  if (error != 0) disk->remove(disk->context, output->temp);
  return error;
}

}  // namespace quib
