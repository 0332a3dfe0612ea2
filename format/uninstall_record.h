// The uninstall record: what the installs of one package created, kept in
// the uninstaller that the installer writes beside the installed files.
// The uninstaller is a QUIBfile like any other, the stub image followed by
// package data at kPackageOffset, and the record is laid out as a package
// (package_writer.h), read by ParsePackage as one, and told apart by its
// silent flag:
//
//   at                     field
//   0                      magic "QUIBFILE"
//   8                      presence byte: 1
//   9                      install directory of the latest install, ending
//                          with a backslash, zero-padded (260 bytes)
//   269                    Name of the package, zero-padded (128)
//   397                    Text: 128 zero bytes
//   525                    silent flag: kRecordMark, "UNIN"
//   529                    number of paths
//   kRecordHeadSize (533)  a file record for each path: its length with the
//                          zero byte, the path and its zero byte as the
//                          stored name, compressed and uncompressed size 0,
//                          no stream
//   behind the last path   an empty command list: length 1, one zero byte
//
// The paths are full paths of 1 to 259 characters, in the order in which
// the installs created them; a directory's path ends with a backslash. An
// install of the same Name again adds the paths it created behind those of
// the record before it.
//
// The record has no checksum of its own: the uninstall entry, in the
// registry, keeps a copy of its bytes, and an uninstaller removes nothing
// unless its own record is that copy, byte for byte.
#ifndef QUIB_FORMAT_UNINSTALL_RECORD_H_
#define QUIB_FORMAT_UNINSTALL_RECORD_H_

#include <stdint.h>

#include "format/quib_format.h"

namespace quib {

// The silent flag of a record, "UNIN" in the file; a maker writes 0 or 1.
const int32_t kRecordMark = 0x4E494E55;

// Bytes of a record in front of its first path; the most that one path
// takes in it; the bytes of the command list that ends it.
const uint32_t kRecordHeadSize = kDefaultDirOffset + kPathFieldSize + kHeaderSize;
const uint32_t kRecordPathRoom = kRecordNameOffset + kPathFieldSize + 2 * kU32Size;
const uint32_t kRecordTailSize = kU32Size + 1;

// Writes the head of a record into the kRecordHeadSize zero-filled bytes at
// `out`: the install directory `install_dir` (ending with a backslash),
// `name` and `count` paths to follow. Fields are cut to their width.
void WriteRecordHead(unsigned char* out, const char* install_dir, const char* name, uint32_t count);

// Writes the file record of `path` (zero-terminated, at most 259
// characters), and of a backslash behind it when `directory` is 1, into
// the kRecordPathRoom zero-filled bytes at `out`. Returns the bytes that
// the record takes.
uint32_t WriteRecordPath(unsigned char* out, const char* path, uint32_t directory);

// Writes the command list that ends a record, kRecordTailSize bytes, at
// `out`.
void WriteRecordTail(unsigned char* out);

// The paths of the record of `size` bytes at `record`, for a record made
// from it: their file records begin kRecordHeadSize bytes in, and this
// returns their length in bytes and sets `*count` to their number. 0 with
// `*count` 0 when the bytes are too few for a record or do not hold its
// mark.
uint32_t RecordPaths(const unsigned char* record, uint32_t size, uint32_t* count);

}  // namespace quib

#endif  // QUIB_FORMAT_UNINSTALL_RECORD_H_
