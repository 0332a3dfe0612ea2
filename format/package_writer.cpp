#include "format/package_writer.h"

#include <string.h>

namespace quib {

int WriteU32(FILE* out, uint32_t value) {
  unsigned char bytes[kU32Size];
  for (unsigned i = 0; i < kU32Size; ++i) bytes[i] = (unsigned char)(value >> (8 * i));
  return fwrite(bytes, 1, sizeof(bytes), out) == sizeof(bytes) ? 0 : 1;
}

// Writes `size` bytes; 0 when all of them were taken, 1 otherwise.
static int WriteBytes(FILE* out, const void* data, size_t size) {
  if (size == 0) return 0;
  return fwrite(data, 1, size, out) == size ? 0 : 1;
}

// WritePackageHead and WriteFileRecord write the fields of the table in
// quib_format.h one after the other: each must start where the one before
// it ends.
static_assert(kPresenceOffset == kMagicOffset + kMagicSize &&
                  kDefaultDirOffset == kPresenceOffset + 1 &&
                  HeaderOffset(false) == kDefaultDirOffset &&
                  HeaderOffset(true) == kDefaultDirOffset + kPathFieldSize,
              "the magic, the presence byte, the default install directory, Name");
static_assert(kNameOffset == 0 && kTextOffset == kTextFieldSize &&
                  kSilentOffset == kTextOffset + kTextFieldSize &&
                  kFileCountOffset == kSilentOffset + kU32Size &&
                  kHeaderSize == kFileCountOffset + kU32Size,
              "Name, Text, the silent flag, the number of files, then the records");
static_assert(kRecordNameOffset == kRecordNameLengthOffset + kU32Size &&
                  kUncompressedSizeOffset == kU32Size && kStreamOffset == 2 * kU32Size,
              "a record: the name length, the name, both sizes, the stream");

// Each writer goes on after a failed write, so that a caller can finish its
// pass and report the first failure once.
int WritePackageHead(FILE* out, const char* default_dir, const char* name, const char* text,
                     int32_t silent, int32_t file_count) {
  int failed = 0;
  failed |= WriteBytes(out, kStubImage, sizeof(kStubImage));
  failed |= WriteBytes(out, kMagic, kMagicSize);
  const unsigned char presence = (unsigned char)default_dir[0];
  failed |= WriteBytes(out, &presence, 1);
  // The fixed fields go out at full width, so the caller must pass buffers of 260 and 128 bytes,
  // not just short strings.
  if (presence != 0) failed |= WriteBytes(out, default_dir, kPathFieldSize);
  failed |= WriteBytes(out, name, kTextFieldSize);
  failed |= WriteBytes(out, text, kTextFieldSize);
  failed |= WriteU32(out, (uint32_t)silent);
  failed |= WriteU32(out, (uint32_t)file_count);
  return failed;
}

int WriteFileRecord(FILE* out, const char* stored_name, int32_t compressed_size,
                    int32_t uncompressed_size, const unsigned char* data) {
  int failed = 0;
  const size_t name_length = strlen(stored_name) + 1;
  failed |= WriteU32(out, (uint32_t)name_length);
  failed |= WriteBytes(out, stored_name, name_length);
  failed |= WriteU32(out, (uint32_t)compressed_size);
  failed |= WriteU32(out, (uint32_t)uncompressed_size);
  failed |= WriteBytes(out, data, (size_t)compressed_size);
  return failed;
}

int WriteCommandList(FILE* out, const char* commands) {
  int failed = 0;
  // The bound keeps the stored length within the 2,080 a reader accepts: "|setup.exe" gives 10 + 1
  // = 11, an empty list 1.
  const size_t list_length = strnlen(commands, kCommandListSize - 1) + 1;
  failed |= WriteU32(out, (uint32_t)list_length);
  failed |= WriteBytes(out, commands, list_length - 1);
  const char zero = 0;
  failed |= WriteBytes(out, &zero, 1);
  return failed;
}

}  // namespace quib
