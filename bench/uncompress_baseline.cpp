// The installer's limit: reads a QUIBfile's zlib streams and writes each one,
// inflated with zlib's one-shot uncompress, into a directory, in one
// process, and nothing else (no dialog, no write-through); the directories
// of stored names are made before the first file in them.
//
//   bench_uncompress.exe QUIBFILE OUTDIR
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <zlib.h>

#include "bench/package_records.h"
#include "format/quib_format.h"

using quib_bench::ReadU32;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  uint32_t count = 0;
  FILE* f = quib_bench::OpenRecords(argv[1], &count);
  char last_dir[1024] = "";
  for (uint32_t i = 0; i < count; ++i) {
    char name[quib::kPathFieldSize] = {0};
    const uint32_t name_length = ReadU32(f);
    if (name_length > sizeof(name) || fread(name, 1, name_length, f) != name_length) return 3;
    const uint32_t compressed = ReadU32(f), size = ReadU32(f);
    unsigned char* in = static_cast<unsigned char*>(malloc(compressed ? compressed : 1));
    unsigned char* out = static_cast<unsigned char*>(malloc(size ? size : 1));
    if (in == nullptr || out == nullptr || fread(in, 1, compressed, f) != compressed) return 3;
    uLongf out_length = size;
    if (uncompress(out, &out_length, in, compressed) != Z_OK) return 4;
    char path[1024];
    snprintf(path, sizeof(path), "%s\\%s", argv[2], name);
    quib_bench::MakeDirectories(path, strlen(argv[2]), last_dir);
    HANDLE h =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (h == INVALID_HANDLE_VALUE || !WriteFile(h, out, out_length, &written, nullptr) ||
        written != out_length) {
      return 5;
    }
    CloseHandle(h);
    free(in);
    free(out);
  }
  fclose(f);
  return 0;
}
