#include "format/package_parser.h"

#include <stddef.h>

#include "format/text_field.h"

namespace quib {

namespace {

// The parser reads the fields of the table in quib_format.h one after the
// other, without seeking: each must start where the one before it ends.
static_assert(kPresenceOffset == kMagicOffset + kMagicSize &&
                  kDefaultDirOffset == kPresenceOffset + 1,
              "the magic, the presence byte, the default install directory");
static_assert(HeaderOffset(false) == kDefaultDirOffset && kNameOffset == 0 &&
                  HeaderOffset(true) == kDefaultDirOffset + kPathFieldSize,
              "Name right behind the presence byte or the default install directory");
static_assert(kTextOffset == kNameOffset + kTextFieldSize &&
                  kSilentOffset == kTextOffset + kTextFieldSize &&
                  kFileCountOffset == kSilentOffset + kU32Size &&
                  kHeaderSize == kFileCountOffset + kU32Size,
              "Text, the silent flag, the number of files, then the records");
static_assert(kRecordNameLengthOffset == 0 && kRecordNameOffset == kU32Size &&
                  RecordSizesOffset(0) == kRecordNameOffset &&
                  kUncompressedSizeOffset == kU32Size &&
                  kStreamOffset == kUncompressedSizeOffset + kU32Size,
              "a record: the name length, the name, both sizes, the stream");

// Reads `n` bytes from `source` into `dst`. Returns 1 when all of them came,
// 0 when the data ended early or the read failed.
int ReadField(const PackageSource* source, void* dst, uint32_t n) {
  return source->read(source->context, dst, n) == n;
}

// Reads a 32-bit field, stored least significant byte first, into
// `*value`. Returns 1 when all four bytes came, 0 otherwise.
int ReadU32(const PackageSource* source, uint32_t* value) {
  if (!ReadField(source, value, kU32Size)) return 0;
  *value = FromLittleEndian(*value);
  return 1;
}

// 1 when the first `n` bytes of `a` and `b` are equal; a count of zero or
// less compares equal.
int BytesEqual(const void* a, const void* b, int n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (int i = 0; i < n; ++i) {
    if (p[i] != q[i]) return 0;
  }
  return 1;
}

// 1 when the field of `size` bytes holds its terminating zero byte.
int IsTerminated(const char* field, size_t size) {
  return BoundedLength(field, size) < size;
}

// Reads the file records into a fresh `package->entries`. Returns kLoadOk or
// kLoadBadRecord.
int ParseEntries(const PackageSource* source, PackageSettings* package) {
  const int32_t count = package->file_count;
  if (count <= 0) return kLoadOk;
  // The array size must fit in 32 bits, or it counts as memory not found.
  if ((uint32_t)count > 0xFFFFFFFFu / sizeof(PackageEntry)) return kLoadBadRecord;
  PackageEntry* entries =
      static_cast<PackageEntry*>(source->allocate((uint32_t)count * sizeof(PackageEntry), 1));
  if (entries == nullptr) return kLoadBadRecord;
  package->entries = entries;
  for (int32_t i = 0; i < count; ++i) {
    PackageEntry* entry = &entries[i];
    uint32_t name_length = 0;
    if (!ReadU32(source, &name_length)) return kLoadBadRecord;
    if (name_length > kMaxNameLength) return kLoadBadRecord;
    // The array is zero-filled, so a shorter name is always terminated; only
    // a full-width one can lack its zero byte. A length of 0 reads nothing.
    if (!ReadField(source, entry->name, name_length)) return kLoadBadRecord;
    if (!IsTerminated(entry->name, sizeof(entry->name))) return kLoadBadRecord;
    // The two sizes lie in the entry as in the file: one read.
    static_assert(offsetof(PackageEntry, uncompressed_size) ==
                      offsetof(PackageEntry, compressed_size) + kUncompressedSizeOffset,
                  "the compressed size, then the uncompressed size");
    unsigned char* const sizes =
        reinterpret_cast<unsigned char*>(entry) + offsetof(PackageEntry, compressed_size);
    if (!ReadField(source, sizes, 2 * kU32Size)) return kLoadBadRecord;
    entry->compressed_size = FromLittleEndian(entry->compressed_size);
    entry->uncompressed_size = FromLittleEndian(entry->uncompressed_size);
    // At least one byte, so that an empty stream still has a block of its own.
    const uint32_t block = entry->compressed_size > 0 ? entry->compressed_size : 1;
    entry->compressed_data = static_cast<unsigned char*>(source->allocate(block, 0));
    if (entry->compressed_data == nullptr) return kLoadBadRecord;
    if (!ReadField(source, entry->compressed_data, entry->compressed_size)) return kLoadBadRecord;
  }
  return kLoadOk;
}

// Reads everything behind the magic. Returns a result code of ParsePackage.
int ParseBody(const PackageSource* source, PackageSettings* package) {
  // Every field is read in full or the package counts as damaged: a
  // package cut short must never install, least of all start a command
  // whose tail is missing.
  unsigned char presence = 0;
  if (!ReadField(source, &presence, 1)) return kLoadBadRecord;
  if (presence != 0 && !ReadField(source, package->default_dir, kPathFieldSize)) {
    return kLoadBadRecord;
  }
  // Name, Text, the silent flag and the number of files lie in the
  // settings as in the file: one read.
  static_assert(
      offsetof(PackageSettings, text) == offsetof(PackageSettings, name) + kTextOffset &&
          offsetof(PackageSettings, silent) == offsetof(PackageSettings, name) + kSilentOffset &&
          offsetof(PackageSettings, file_count) ==
              offsetof(PackageSettings, name) + kFileCountOffset,
      "the header's fields behind the default install directory, in their order");
  unsigned char* const header =
      reinterpret_cast<unsigned char*>(package) + offsetof(PackageSettings, name);
  if (!ReadField(source, header, kHeaderSize)) return kLoadBadRecord;
  package->silent = (int32_t)FromLittleEndian((uint32_t)package->silent);
  package->file_count = (int32_t)FromLittleEndian((uint32_t)package->file_count);
  // The default install directory, Name and Text, one behind the other.
  static_assert(
      offsetof(PackageSettings, name) == offsetof(PackageSettings, default_dir) + kPathFieldSize &&
          kTextOffset == kTextFieldSize,
      "the header's three texts");
  const char* const fields = reinterpret_cast<const char*>(package);
  size_t at = offsetof(PackageSettings, default_dir);
  for (size_t size = kPathFieldSize; at <= offsetof(PackageSettings, text); size = kTextFieldSize) {
    if (!IsTerminated(fields + at, size)) return kLoadBadRecord;
    at += size;
  }

  const int rc = ParseEntries(source, package);
  if (rc != kLoadOk) return rc;

  uint32_t list_length = 0;
  if (!ReadU32(source, &list_length)) return kLoadBadCommands;
  if (list_length > kMaxCommandListLength) return kLoadBadCommands;
  if (!ReadField(source, package->commands, list_length) ||
      !IsTerminated(package->commands, kCommandListSize))
    return kLoadBadCommands;
  return kLoadOk;
}

}  // namespace

int ParsePackage(const PackageSource* source, PackageSettings* package) {
  char magic[kMagicSize];
  if (!ReadField(source, magic, kMagicSize) || !BytesEqual(magic, kMagic, kMagicSize)) {
    return kLoadNoPackage;
  }
  return ParseBody(source, package);
}

}  // namespace quib
