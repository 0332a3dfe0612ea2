// libFuzzer target: each input is the package data that follows the stub
// image, magic first, parsed by ParsePackage from memory with malloc'd
// blocks. After each input the result and the loaded settings are checked
// against the loader's contract and against a second, plain reading of the
// input by offsets, and every block is released.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "format/text_field.h"
#include "format/package_parser.h"
#include "fuzz/memory_reader.h"

namespace {

using namespace quib;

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

// Stops the run when `n` bytes at `a` and `b` differ.
void Same(const void* a, const void* b, size_t n, const char* what) {
  if (memcmp(a, b, n) != 0) {
    fprintf(stderr, "parsed %s differs from the input's\n", what);
    abort();
  }
}

// 1 when the input of `size` bytes holds `n` bytes at `at`.
int Holds(size_t size, size_t at, size_t n) {
  return at <= size && n <= size - at;
}

// A second reading of the package data, by the offsets of the layout's
// table (format/quib_format.h) into the input: returns the result code
// that ParsePackage must give. When `parsed` is not null, ParsePackage gave
// kLoadOk, and every field it filled is compared with the input's bytes on
// the way.
int ModelResult(const uint8_t* data, size_t size, const PackageSettings* parsed) {
  if (!Holds(size, kMagicOffset, kMagicSize) || memcmp(data, kMagic, kMagicSize) != 0) {
    return kLoadNoPackage;
  }
  static PackageSettings want;
  memset(&want, 0, sizeof(want));
  if (!Holds(size, kPresenceOffset, 1)) return kLoadBadRecord;
  const bool has_default_dir = data[kPresenceOffset] != 0;
  const size_t header = HeaderOffset(has_default_dir);
  if (!Holds(size, header, kHeaderSize)) return kLoadBadRecord;
  if (has_default_dir) memcpy(want.default_dir, data + kDefaultDirOffset, kPathFieldSize);
  memcpy(want.name, data + header + kNameOffset, kTextFieldSize);
  memcpy(want.text, data + header + kTextOffset, kTextFieldSize);
  want.silent = (int32_t)LoadU32(data + header + kSilentOffset);
  want.file_count = (int32_t)LoadU32(data + header + kFileCountOffset);
  if (!IsTerminated(want.default_dir, kPathFieldSize) || !IsTerminated(want.name, kTextFieldSize) ||
      !IsTerminated(want.text, kTextFieldSize)) {
    return kLoadBadRecord;
  }
  if (parsed != nullptr) {
    Same(parsed->default_dir, want.default_dir, kPathFieldSize, "default install directory");
    Same(parsed->name, want.name, kTextFieldSize, "Name");
    Same(parsed->text, want.text, kTextFieldSize, "Text");
    Same(&parsed->silent, &want.silent, 4, "silent flag");
    Same(&parsed->file_count, &want.file_count, 4, "number of files");
  }
  if (want.file_count > 0) {
    const uint64_t array = (uint64_t)want.file_count * sizeof(PackageEntry);
    if (array > 0xFFFFFFFFu || array > kMaxBlock) return kLoadBadRecord;
  }
  size_t at = header + kHeaderSize;
  for (int32_t i = 0; i < want.file_count; ++i) {
    PackageEntry e;
    memset(&e, 0, sizeof(e));
    if (!Holds(size, at, kRecordNameOffset)) return kLoadBadRecord;
    const uint32_t name_length = LoadU32(data + at + kRecordNameLengthOffset);
    if (name_length > kMaxNameLength) return kLoadBadRecord;
    const size_t sizes = at + RecordSizesOffset(name_length);
    if (!Holds(size, sizes, kStreamOffset)) return kLoadBadRecord;
    memcpy(e.name, data + at + kRecordNameOffset, name_length);
    if (!IsTerminated(e.name, sizeof(e.name))) return kLoadBadRecord;
    e.compressed_size = LoadU32(data + sizes);
    e.uncompressed_size = LoadU32(data + sizes + kUncompressedSizeOffset);
    if (e.compressed_size > kMaxBlock) return kLoadBadRecord;
    const size_t stream = sizes + kStreamOffset;
    if (!Holds(size, stream, e.compressed_size)) return kLoadBadRecord;
    if (parsed != nullptr) {
      const PackageEntry& got = parsed->entries[i];
      Same(got.name, e.name, sizeof(e.name), "stored name");
      Same(&got.compressed_size, &e.compressed_size, 4, "compressed size");
      Same(&got.uncompressed_size, &e.uncompressed_size, 4, "uncompressed size");
      Same(got.compressed_data, data + stream, e.compressed_size, "zlib stream");
    }
    at = stream + e.compressed_size;
  }
  if (!Holds(size, at, kU32Size)) return kLoadBadCommands;
  const uint32_t list_length = LoadU32(data + at);
  if (list_length > kMaxCommandListLength || !Holds(size, at + kU32Size, list_length)) {
    return kLoadBadCommands;
  }
  memcpy(want.commands, data + at + kU32Size, list_length);
  if (!IsTerminated(want.commands, kCommandListSize)) return kLoadBadCommands;
  if (parsed != nullptr) Same(parsed->commands, want.commands, kCommandListSize, "command list");
  return kLoadOk;
}

// Stops the run when a result breaks ParsePackage's contract.
void CheckResult(int rc, const PackageSettings& p, const uint8_t* data, size_t size) {
  const int magic_ok = size >= kMagicSize && memcmp(data, kMagic, kMagicSize) == 0;
  if (rc != kLoadOk && rc != kLoadNoPackage && rc != kLoadBadRecord && rc != kLoadBadCommands) {
    abort();
  }
  if ((rc == kLoadNoPackage) != !magic_ok) abort();
  const int expected = ModelResult(data, size, rc == kLoadOk ? &p : nullptr);
  if (rc != expected) {
    fprintf(stderr, "ParsePackage gave %d where the layout says %d\n", rc, expected);
    abort();
  }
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
