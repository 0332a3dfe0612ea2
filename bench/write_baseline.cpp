// The installer's limit under Wine: creates and writes the files of a
// QUIBfile, under their stored names and with their sizes, from one block
// in memory, in one process, and inflates nothing: what any installer of
// the package pays for its files, whatever its inflater. The directories of
// stored names are made before the first file in them. With --read it also
// reads every zlib stream into a block of its own first, as the installer
// loads its package, and writes nothing different; with --empty it creates
// every file empty: the names alone.
//
//   bench_write_stub_dlls.exe QUIBFILE OUTDIR [--read | --empty]
//
// Linked with every DLL that the installer stub imports (stub_dlls.cpp),
// so that it starts as the stub does.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <vector>

#include "bench/package_records.h"
#include "format/quib_format.h"

using quib_bench::ReadU32;

namespace {

// One file of the package: its stored name and size.
struct Record {
  char name[quib::kPathFieldSize];
  uint32_t size;
};

}  // namespace

int main(int argc, char** argv) {
  const char* option = argc == 4 ? argv[3] : "";
  if (argc < 3 || argc > 4 ||
      (argc == 4 && strcmp(option, "--read") != 0 && strcmp(option, "--empty") != 0)) {
    return 2;
  }
  const bool read_streams = strcmp(option, "--read") == 0;
  const bool empty = strcmp(option, "--empty") == 0;
  uint32_t count = 0;
  FILE* f = quib_bench::OpenRecords(argv[1], &count);
  std::vector<Record> records(count);
  uint32_t largest = 1;
  for (Record& r : records) {
    memset(r.name, 0, sizeof(r.name));
    const uint32_t name_length = ReadU32(f);
    if (name_length > sizeof(r.name) || fread(r.name, 1, name_length, f) != name_length) return 3;
    const uint32_t compressed = ReadU32(f);
    r.size = ReadU32(f);
    if (read_streams) {
      unsigned char* in = static_cast<unsigned char*>(malloc(compressed ? compressed : 1));
      if (in == nullptr || fread(in, 1, compressed, f) != compressed) return 3;
    } else if (fseek(f, (long)compressed, SEEK_CUR) != 0) {
      return 3;
    }
    if (r.size > largest) largest = r.size;
  }
  fclose(f);
  // One byte all through, filled as fast as memory takes it: the limit pays
  // for the bytes' memory, not for making them. The files are written, not
  // left sparse, so the disk takes every byte.
  const std::vector<unsigned char> bytes(empty ? 1 : largest, 0x5A);
  char last_dir[1024] = "";
  for (const Record& r : records) {
    char path[1024];
    snprintf(path, sizeof(path), "%s\\%s", argv[2], r.name);
    quib_bench::MakeDirectories(path, strlen(argv[2]), last_dir);
    HANDLE h =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const DWORD size = empty ? 0 : r.size;
    if (h == INVALID_HANDLE_VALUE || !WriteFile(h, bytes.data(), size, &written, nullptr) ||
        written != size) {
      return 5;
    }
    CloseHandle(h);
  }
  return 0;
}
