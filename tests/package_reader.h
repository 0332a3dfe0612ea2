// A QUIBfile read back from its bytes by the tests: where each field of the
// package data lies and what each file record holds. The one reader that
// every test looking into a package uses, on either platform.
#ifndef QUIB_TESTS_PACKAGE_READER_H_
#define QUIB_TESTS_PACKAGE_READER_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace quib_test {

// One file record: file offsets of its fields and what they hold.
struct PackageRecord {
  size_t offset = 0;  // its name length, the record's first field
  std::string name;   // the stored name, up to its zero byte
  size_t sizes = 0;   // its compressed size; the uncompressed size follows
  uint32_t compressed_size = 0, uncompressed_size = 0;
  size_t data = 0;  // its zlib stream
  size_t end = 0;   // the first byte after the record
};

// The package data behind the stub image. Offsets are file offsets; those
// of fields the bytes do not reach are 0.
struct PackageLayout {
  // The magic is there, every field lies inside the bytes, and the command
  // list ends with the last byte.
  bool complete = false;
  size_t presence = 0;
  size_t default_dir = 0;  // 0 when the presence byte is zero
  size_t name = 0, text = 0, silent = 0, count = 0;
  std::vector<PackageRecord> records;
  size_t list_length = 0, list = 0;
  std::string commands;  // the command list, up to its zero byte
};

// Reads the layout of `package`, the bytes of a whole QUIBfile.
PackageLayout ReadPackageLayout(const std::string& package);

// Record `record` of `package` inflated; "<bad stream>" when its stream does
// not inflate to its uncompressed size.
std::string InflatedRecord(const std::string& package, const PackageRecord& record);

}  // namespace quib_test

#endif  // QUIB_TESTS_PACKAGE_READER_H_
