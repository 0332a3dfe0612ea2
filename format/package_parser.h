// The reading of the package data, apart from where the bytes come from and
// where the memory comes from: the stub's loader feeds it from the stub's
// own file and GlobalAlloc, the maker's --list, --verify and --extract from
// a QUIBfile and malloc, the fuzzers from memory and malloc. It reads the
// fields of the table in quib_format.h in their order, each integer least
// significant byte first, so it builds and runs the same on any platform
// and any host.
#ifndef QUIB_FORMAT_PACKAGE_PARSER_H_
#define QUIB_FORMAT_PACKAGE_PARSER_H_

#include <stdint.h>

#include "format/quib_format.h"

namespace quib {

// One packaged file as loaded. `name` is zero-terminated inside its field and
// zero after the text; `compressed_data` points to a block of exactly
// `compressed_size` bytes (at least one byte is allocated) that lives until
// its owner releases it (the installer stub: until the process ends).
// `inflated` is null as parsed; the installer's package check may keep
// the file's inflated bytes there for placing.
struct PackageEntry {
  char name[kPathFieldSize];
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  unsigned char* compressed_data;
  unsigned char* inflated;
};

// The package header, the file records and the command list. Every text is
// zero-terminated inside its field once ParsePackage has returned kLoadOk.
struct PackageSettings {
  char default_dir[kPathFieldSize];  // empty when the package has none
  char name[kTextFieldSize];         // also the caption of the run's messages
  char text[kTextFieldSize];
  int32_t silent;                   // any value but 0 means silent
  int32_t file_count;               // 0 or less: no records
  PackageEntry* entries;            // file_count records, or null
  char commands[kCommandListSize];  // "|first|second"; split in place by the run
};

// Result codes of ParsePackage and LoadPackage.
enum {
  kLoadOk = 0,          // the package settings are filled
  kLoadCannotOpen = 1,  // the file cannot be opened (LoadPackage only)
  kLoadNoPackage = 2,   // fewer than 8 bytes at the offset, or not the magic
  kLoadBadRecord = 3,   // a header field or file record is damaged or cut, or memory ran out
  kLoadBadCommands =
      4,  // the command list or its length is cut, too large, or the list is unterminated
};

// Reads up to `n` bytes (possibly 0) of the package data into `dst` and
// moves past them. Returns how many came: fewer than `n` only at the end of
// the data or on a read error.
typedef uint32_t (*PackageReadFn)(void* context, void* dst, uint32_t n);

// Returns a fixed block of `size` bytes (at least 1), zero-filled when
// `zeroed` is not 0, or null when there is no memory for it. The parser
// never releases a block; its caller owns them all.
typedef void* (*PackageAllocFn)(uint32_t size, int zeroed);

// Where ParsePackage takes its bytes and its memory from.
struct PackageSource {
  PackageReadFn read;
  void* context;  // passed to `read` unchanged
  PackageAllocFn allocate;
};

// Reads the package data from `source`, magic first, into `package`, which
// must be all zero: the header, every file record (zlib streams included,
// in blocks from `allocate`) and the command list. Returns kLoadOk,
// kLoadNoPackage, kLoadBadRecord or kLoadBadCommands: every field must be
// read in full, and a cut one gives kLoadBadRecord in the header and the
// file records, kLoadBadCommands in the command list. A Name, Text or
// default install directory, or a stored name of the full kPathFieldSize
// bytes, that holds no zero byte gives kLoadBadRecord; a command list of
// kCommandListSize bytes with no zero byte gives kLoadBadCommands. What was read before a failure
// stays in `package`, and so do the blocks allocated for it: `entries` is
// zero-filled, so every entry without a block has a null `compressed_data`.
// It reads the fields in the layout's order, each with one call of
// `read`, but for two runs that it reads with one call each: Name, Text,
// the silent flag and the number of files; a record's two sizes.
int ParsePackage(const PackageSource* source, PackageSettings* package);

}  // namespace quib

#endif  // QUIB_FORMAT_PACKAGE_PARSER_H_
