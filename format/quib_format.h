// The QUIBfile layout as both programs see it: the installer stub's image,
// then the package data at kPackageOffset, whose fields the table below
// places. Every integer in the package data is 32 bits, little-endian;
// every fixed text field is zero-padded.
#ifndef QUIB_FORMAT_QUIB_FORMAT_H_
#define QUIB_FORMAT_QUIB_FORMAT_H_

// Length of the stub image and file offset of the package data: set once,
// in CMakeLists.txt, for every program and for the step that pads the stub
// to it.
#include <stdint.h>

#ifndef QUIB_PACKAGE_OFFSET
#error "QUIB_PACKAGE_OFFSET comes from the build: see CMakeLists.txt"
#endif

namespace quib {

// File offset of the package data; equal to the stub image's length.
const unsigned kPackageOffset = QUIB_PACKAGE_OFFSET;

// The eight magic bytes at the package offset; not zero-terminated on disk.
const char kMagic[] = "QUIBFILE";
const unsigned kMagicSize = 8;

// Widths of the fixed text fields, terminating zero byte included.
const unsigned kTextFieldSize = 128;     // Name, Text
const unsigned kPathFieldSize = 260;     // default install directory, stored name
const unsigned kCommandListSize = 2080;  // the "|"-separated post-install commands

// Width of every integer field: 32 bits, least significant byte first.
const unsigned kU32Size = 4;

// The package data, field by field, in offsets from kPackageOffset. The
// fields follow each other without gaps. H is where the header's fields
// behind the default install directory start, HeaderOffset(): 9 when the
// presence byte is 0, 269 when it is not; n is a record's name length, c
// its compressed size.
//
//   offset                    at       size      field
//   kMagicOffset              0        8         the magic, kMagic without its zero byte
//   kPresenceOffset           8        1         presence byte: the default install
//                                                directory's first byte, 0 without one
//   kDefaultDirOffset         9        260       default install directory, zero-padded;
//                                                only when the presence byte is not 0
//   H + kNameOffset           H        128       Name, zero-padded
//   H + kTextOffset           H + 128  128       Text, zero-padded
//   H + kSilentOffset         H + 256  4         silent flag: 0, or silent
//   H + kFileCountOffset      H + 260  4         number of files, signed
//   H + kHeaderSize           H + 264            the file records, one after the other:
//     kRecordNameLengthOffset  0       4           n: the stored name's length plus one
//     kRecordNameOffset        4       n           stored name, its zero byte included
//     RecordSizesOffset(n)     4 + n   4           compressed size c
//       + kUncompressedSizeOffset      4           uncompressed size
//       + kStreamOffset        12 + n  c           zlib stream (RFC 1950)
//   behind the last record             4         command list length: its length plus one
//                                      length    command list, its zero byte included;
//                                                the last byte of the file
const unsigned kMagicOffset = 0;
const unsigned kPresenceOffset = kMagicOffset + kMagicSize;
const unsigned kDefaultDirOffset = kPresenceOffset + 1;
const unsigned kNameOffset = 0;
const unsigned kTextOffset = kNameOffset + kTextFieldSize;
const unsigned kSilentOffset = kTextOffset + kTextFieldSize;
const unsigned kFileCountOffset = kSilentOffset + kU32Size;
const unsigned kHeaderSize = kFileCountOffset + kU32Size;
const unsigned kRecordNameLengthOffset = 0;
const unsigned kRecordNameOffset = kRecordNameLengthOffset + kU32Size;
const unsigned kUncompressedSizeOffset = kU32Size;
const unsigned kStreamOffset = kUncompressedSizeOffset + kU32Size;

// H of the table: where Name starts, for a presence byte that is not 0
// when `has_default_dir`.
constexpr unsigned HeaderOffset(bool has_default_dir) {
  return has_default_dir ? kDefaultDirOffset + kPathFieldSize : kDefaultDirOffset;
}

// Where a record's compressed size starts, from the record's start, for a
// name length of `name_length`.
constexpr unsigned RecordSizesOffset(unsigned name_length) {
  return kRecordNameOffset + name_length;
}

// The value of the 32-bit field whose four bytes are at `bytes`, least
// significant first, on any host.
inline uint32_t LoadU32(const unsigned char* bytes) {
  return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
         (uint32_t)bytes[3] << 24;
}

// The value of a 32-bit field read into memory as it is stored, least
// significant byte first: on a little-endian host the same value, which
// the compiler sees and makes nothing of.
inline uint32_t FromLittleEndian(uint32_t stored) {
  return LoadU32(reinterpret_cast<const unsigned char*>(&stored));
}

// Largest name length and command list length, both counting the
// terminating zero byte: the maker stores no longer name (output path and
// file name together) and the installer accepts none.
const unsigned kMaxNameLength = kPathFieldSize;
const unsigned kMaxCommandListLength = kCommandListSize;

// The most memory that installing one package may take: the installer holds
// all of its compressed data from start to end and inflates each file into
// one block of its own, so the compressed data together with the largest
// file must fit in it. Both makers refuse a file that would take a package
// beyond it. Well below what the 32-bit installer and the 32-bit maker can
// allocate (docs/performance.md). The installer's package check keeps
// inflated files for placing up to as much again (stub/package_check.h).
const unsigned kMaxInstallMemory = 512u * 1024 * 1024;

// Separator written in front of every post-install command.
const char kCommandSeparator = '|';

}  // namespace quib

#endif  // QUIB_FORMAT_QUIB_FORMAT_H_
