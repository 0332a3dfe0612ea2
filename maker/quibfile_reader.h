// The maker's reading of a QUIBfile that it did not just write: the package
// data at kPackageOffset read by the installer's own parser, ParsePackage,
// with the field where the reading stopped, so that a damaged package is
// told by what is wrong with it and where. The reader under --list,
// --verify and --extract (quibfile_commands.h).
#ifndef QUIB_MAKER_QUIBFILE_READER_H_
#define QUIB_MAKER_QUIBFILE_READER_H_

#include <stdint.h>
#include <stdio.h>

#include "format/package_parser.h"

namespace quib {

// The fields of the package data, in the order of the layout.
enum PackageField {
  kFieldNone = 0,
  kFieldMagic,
  kFieldPresence,  // the byte in front of DefaultDir
  kFieldDefaultDir,
  kFieldName,
  kFieldText,
  kFieldSilent,
  kFieldFileCount,
  // Fields of a file record.
  kFieldNameLength,
  kFieldStoredName,
  kFieldCompressedSize,
  kFieldUncompressedSize,
  kFieldData,
  // Behind the file records.
  kFieldListLength,
  kFieldCommands,
};

// What is wrong with a package.
enum PackageFaultKind {
  kFaultNone = 0,
  kFaultNoPackage,     // the magic is not at the package offset (`value`: the file's size)
  kFaultCut,           // the data end inside `field`, at file offset `at`
  kFaultPastEnd,       // `field` holds `value`, which asks for more than the `limit` bytes left
  kFaultTooLarge,      // `field` holds `value`, above its `limit`
  kFaultUnterminated,  // the text `field` fills its field without a terminating zero byte
  kFaultNoMemory,      // no memory to hold the package
  kFaultReadError,     // the file could not be read (`value`: the errno value)
  // Found by inflating (package_check.h).
  kFaultStreamDamaged,   // the data of file `file` do not inflate
  kFaultStreamLonger,    // ... inflate to more bytes than its uncompressed size
  kFaultStreamShorter,   // ... inflate to `value` bytes, fewer than its uncompressed size
  kFaultStreamNoMemory,  // no memory to inflate the data of file `file`
};

// What is wrong with a package, and where.
struct PackageFault {
  int kind;        // a PackageFaultKind
  int field;       // a PackageField
  int32_t file;    // the file record, from 0, for the fields of a record and the streams
  uint64_t value;  // see PackageFaultKind
  uint64_t limit;  // the limit that `value` passes, or the bytes left; for a stream its size
  uint64_t at;     // a file offset: where the field begins, or, for kFaultCut, the data end
};

// Reads the package data from `source` into `package` (all zero) with
// ParsePackage, and gives its result code. `base` is the file offset of
// the package data and `size` how many bytes follow it (UINT64_MAX when
// not known). A block larger than what is left to read is refused before
// it is asked of `source->allocate`: the reading would fail all the same,
// with the same result, and a package cannot make the maker allocate what
// its file does not hold. Unless the result is kLoadOk, `fault` tells what
// stopped it. Not reentrant: one reading at a time.
int ReadPackageData(const PackageSource* source, uint64_t base, uint64_t size,
                    PackageSettings* package, PackageFault* fault);

// A PackageAllocFn on malloc and calloc, whose blocks ReleasePackage frees.
void* AllocatePackageBlock(uint32_t size, int zeroed);

// Frees the file entries of `package` and every block they point to, all
// from AllocatePackageBlock, and leaves it with no entries.
void ReleasePackage(PackageSettings* package);

// Results of ReadQuibfile.
const int kQuibfileRead = 0;
const int kQuibfileCannotOpen = 1;  // errno tells why
const int kQuibfileFaulty = 2;      // `fault` tells what is wrong

// Opens the QUIBfile named `path` (as the maker opens a script) and reads
// its package data, at kPackageOffset, into `package` (all zero), with
// blocks from AllocatePackageBlock. Returns one of the kQuibfile codes.
// The caller releases `package` (ReleasePackage) whatever the result.
int ReadQuibfile(const char* path, PackageSettings* package, PackageFault* fault);

// Writes the line that reports `fault` of the QUIBfile `path` to `out`:
// `package` as read, its names in code page `code_page`.
void PrintPackageFault(FILE* out, const char* path, const PackageSettings* package,
                       const PackageFault* fault, unsigned code_page);

// Writes file `index` of `package` (from 0) to `out`: its number (from 1)
// and, in brackets, its stored name, quoted and shown as PrintPackageText
// does: file 2 ("Plugins\a.dll").
void PrintFileRef(FILE* out, const PackageSettings* package, int32_t index, unsigned code_page);

}  // namespace quib

#endif  // QUIB_MAKER_QUIBFILE_READER_H_
