// The end of a maker run: its settings and file table written out as one
// QUIBfile.
#ifndef QUIB_MAKER_PACKAGE_OUTPUT_H_
#define QUIB_MAKER_PACKAGE_OUTPUT_H_

#include <stdio.h>

#include "maker/disk.h"
#include "maker/file_table.h"
#include "maker/maker_settings.h"

namespace quib {

// Writes the whole QUIBfile (stub image, magic, header, file records, command
// list) to `out`, which is open for binary writing at its start, and flushes
// it. Frees each entry's data right after writing it, so it runs once per
// table. Returns 0 when every byte reached the file; 1 on any write error,
// with errno set to the first error's value.
int WritePackage(FILE* out, const MakerSettings* settings, FileTable* table);

// WritePackage in three steps, for a table whose entries enter while the
// package is written: everything before the first record, for `file_count`
// files; one entry's record, whose data is freed after it; and the command
// list, with the stream flushed. Each returns 0, or 1 when a write failed,
// keeping the errno value of the first failure in `*error` (0 before the
// first step).
int WritePackageStart(FILE* out, const MakerSettings* settings, int32_t file_count, int* error);
int WritePackageEntry(FILE* out, FileEntry* entry, int* error);
int WritePackageEnd(FILE* out, const MakerSettings* settings, int* error);

// Room for the name of an output's temporary file: its folder, in the
// system's terms, and the name that TempFileName gives in it.
const size_t kTempNameSize = kSystemPathSize + 16;

// The output stream's buffer: the records are small beside their data,
// and in a buffer of this size a package of small files goes out in a few
// large writes instead of two or three for each file.
const size_t kOutputBufferSize = 1 << 20;

// A QUIBfile on its way to the output file: written into a new file beside
// it, which takes the output's place only once every byte is in it; or,
// for a device, written straight to it.
struct OutputFile {
  FILE* stream;              // where WritePackage writes
  char* buffer;              // malloc'd, `stream`'s buffer of kOutputBufferSize bytes, or null
  int is_device;             // the output is a device, written to directly
  int replace_failed;        // set by FinishOutput when the move failed
  char temp[kTempNameSize];  // the new file's name; empty for a device
};

// Opens `output` on `disk` for the QUIBfile named `path`. Returns 0; or,
// with nothing created, the errno value of the refusal: what opening `path`
// for writing meets, or what creating a file beside it meets.
int OpenOutput(const MakerDisk* disk, const char* path, OutputFile* output);

// Closes `output`, opened on `disk`. When `write_error` is 0 and the close succeeds, the new
// file replaces `path`. Otherwise, or when the move fails, the new file is
// removed and `path` stays as it was. Returns 0, or the errno value of the
// failure: `write_error`, the close's or the move's (which also sets
// `replace_failed`).
int FinishOutput(const MakerDisk* disk, OutputFile* output, const char* path, int write_error);

}  // namespace quib

#endif  // QUIB_MAKER_PACKAGE_OUTPUT_H_
