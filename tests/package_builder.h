// QUIBfiles made byte by byte for the tests that read packages back: any
// stored name, any field, streams that zlib made or that a test damages,
// none of it checked the way the maker checks what it writes.
#ifndef QUIB_TESTS_PACKAGE_BUILDER_H_
#define QUIB_TESTS_PACKAGE_BUILDER_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace quib_test {

// One file record.
struct BuiltFile {
  std::string stored_name;  // written as it is, with its zero byte
  std::string bytes;        // the file, compressed with zlib's compress
};

// A package's settings and files, as they are to be stored.
struct BuiltPackage {
  std::string default_dir;  // none when empty
  std::string name = "none";
  std::string text = "none";
  uint32_t silent = 0;
  std::vector<BuiltFile> files;
  std::string commands;  // the command list, "|first|second"
};

// The whole QUIBfile of `spec`: a stand-in for the stub image ("MZ" and
// zero bytes up to the package offset), then the package data.
std::string BuildPackage(const BuiltPackage& spec);

// `bytes` compressed with zlib's compress at the default level, as the
// maker stores a file.
std::string Compress(const std::string& bytes);

// Sets the little-endian 32-bit value at `offset` of `bytes`.
void SetU32(std::string* bytes, size_t offset, uint32_t value);

}  // namespace quib_test

#endif  // QUIB_TESTS_PACKAGE_BUILDER_H_
