#include "format/uninstall_record.h"

#include "format/text_field.h"

namespace quib {

namespace {

// Where the fields behind the install directory begin.
const uint32_t kRecordHeader = HeaderOffset(true);

// Stores `value` in the four bytes at `out`, least significant first: on a
// little-endian host one store, which the compiler makes of the four.
void StoreU32(unsigned char* out, uint32_t value) {
  out[0] = (unsigned char)value;
  out[1] = (unsigned char)(value >> 8);
  out[2] = (unsigned char)(value >> 16);
  out[3] = (unsigned char)(value >> 24);
}

}  // namespace

void WriteRecordHead(unsigned char* out, const char* install_dir, const char* name,
                     uint32_t count) {
  CopyBytes(out + kMagicOffset, kMagic, kMagicSize);
  out[kPresenceOffset] = 1;
  char* const fields = reinterpret_cast<char*>(out);
  SetField(fields + kDefaultDirOffset, kPathFieldSize, install_dir);
  SetField(fields + kRecordHeader + kNameOffset, kTextFieldSize, name);
  StoreU32(out + kRecordHeader + kSilentOffset, (uint32_t)kRecordMark);
  StoreU32(out + kRecordHeader + kFileCountOffset, count);
}

uint32_t WriteRecordPath(unsigned char* out, const char* path, uint32_t directory) {
  char* const name = reinterpret_cast<char*>(out + kRecordNameOffset);
  size_t len = JoinText(name, kPathFieldSize, path, directory ? "\\" : "");
  // The length with the zero byte; the two sizes of 0 behind the name are
  // the zero bytes there.
  StoreU32(out + kRecordNameLengthOffset, (uint32_t)++len);
  return RecordSizesOffset((uint32_t)len) + 2 * kU32Size;
}

void WriteRecordTail(unsigned char* out) {
  StoreU32(out, 1);
  out[kU32Size] = 0;
}

uint32_t RecordPaths(const unsigned char* record, uint32_t size, uint32_t* count) {
  *count = 0;
  if (record == nullptr || size < kRecordHeadSize + kRecordTailSize ||
      LoadU32(record + kRecordHeader + kSilentOffset) != (uint32_t)kRecordMark) {
    return 0;
  }
  *count = LoadU32(record + kRecordHeader + kFileCountOffset);
  return size - kRecordHeadSize - kRecordTailSize;
}

}  // namespace quib
