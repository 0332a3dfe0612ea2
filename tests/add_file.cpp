/*
 * Enters one file by running the read, compress and enter steps back to back, with compression
 * memory that lives only for the call.
 */
#include "tests/add_file.h"

namespace quib_test {

int AddFile(quib::FileTable* table, const quib::MakerDisk* disk, const char* path,
            const char* out_path) {
  quib::PendingFile file;
  const quib::FilesAhead none = {0, 0, 0, 0};
  quib::CompressMemory memory;
  quib::InitCompressMemory(&memory);
  const int read = quib::ReadPendingFile(table, &none, disk, path, out_path, &file, &memory);
  if (read != quib::kFileRead) {
    // The early return skips the release further down.
    quib::ReleaseCompressMemory(&memory);
    quib::ReportReadFailure(&file, read);
    return 1;
  }
  quib::CompressPendingFile(&file, quib::CompressWithMemory, &memory);
  quib::ReleaseCompressMemory(&memory);
  return quib::EnterPendingFile(table, &file);
}

}  // namespace quib_test
