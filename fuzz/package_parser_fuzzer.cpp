// libFuzzer target: each input is the package data that follows the stub
// image, magic first, parsed by ParsePackage from memory with malloc'd
// blocks. After each input the result and the loaded settings are checked
// against the loader's contract, and every block is released.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "format/text_field.h"
#include "stub/package_parser.h"

namespace {

using namespace quib;

// The input as a PackageReadFn context.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// PackageReadFn over a MemoryReader.
uint32_t ReadFromMemory(void* context, void* dst, uint32_t n) {
  MemoryReader* reader = static_cast<MemoryReader*>(context);
  const size_t left = reader->size - reader->position;
  const size_t got = n < left ? n : left;
  if (got > 0) memcpy(dst, reader->data + reader->position, got);
  reader->position += got;
  return (uint32_t)got;
}

// Largest block handed out. A package may ask for up to 4 GB at once, and
// the installer then finds no memory; this allocator plays that part above
// 1 MB, well beyond any input the fuzzer makes, whose data could never fill
// a larger block.
const uint32_t kMaxBlock = 1u << 20;

// PackageAllocFn on malloc and calloc.
void* AllocateLimited(uint32_t size, int zeroed) {
  if (size == 0 || size > kMaxBlock) return nullptr;
  return zeroed ? calloc(1, size) : malloc(size);
}

// 1 when `field` of `size` bytes holds its terminating zero byte.
int IsTerminated(const char* field, size_t size) {
  return BoundedLength(field, size) < size;
}

// Stops the run when a result breaks ParsePackage's contract.
void CheckResult(int rc, const PackageSettings& p, const uint8_t* data, size_t size) {
  const int magic_ok = size >= kMagicSize && memcmp(data, kMagic, kMagicSize) == 0;
  if (rc != kLoadOk && rc != kLoadNoPackage && rc != kLoadBadRecord && rc != kLoadBadCommands) {
    abort();
  }
  if ((rc == kLoadNoPackage) != !magic_ok) abort();
  if (rc != kLoadOk) return;
  if (!IsTerminated(p.default_dir, sizeof(p.default_dir)) ||
      !IsTerminated(p.name, sizeof(p.name)) || !IsTerminated(p.text, sizeof(p.text)) ||
      !IsTerminated(p.commands, sizeof(p.commands))) {
    abort();
  }
  if (p.file_count <= 0) {
    if (p.entries != nullptr) abort();
    return;
  }
  if (p.entries == nullptr) abort();
  for (int32_t i = 0; i < p.file_count; ++i) {
    const PackageEntry& e = p.entries[i];
    if (!IsTerminated(e.name, sizeof(e.name)) || e.compressed_data == nullptr) abort();
    // The whole block must be there: ASan reports a read past its end.
    if (e.compressed_size > 0) {
      volatile unsigned char last = e.compressed_data[e.compressed_size - 1];
      (void)last;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryReader reader = {data, size, 0};
  const PackageSource source = {ReadFromMemory, &reader, AllocateLimited};
  static PackageSettings package;
  memset(&package, 0, sizeof(package));
  const int rc = ParsePackage(&source, &package);
  if (reader.position > size) abort();
  CheckResult(rc, package, data, size);
  if (package.entries != nullptr) {
    for (int32_t i = 0; i < package.file_count; ++i) free(package.entries[i].compressed_data);
    free(package.entries);
  }
  return 0;
}
