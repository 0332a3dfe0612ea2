// Helpers shared by the maker's tests on both platforms.
#ifndef QUIB_TESTS_TEST_UTIL_H_
#define QUIB_TESTS_TEST_UTIL_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace quib_test {

// Makes a new empty directory under `base`, the system's temporary
// directory when empty; it is removed, with what it holds, when the test
// program ends.
std::string MakeTempDir(const std::string& base = "");

// Writes `bytes` to `path`, replacing any file there.
void WriteFile(const std::string& path, const std::string& bytes);

// Returns the whole content of `path`, or "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);

// Inflates a zlib stream that must hold exactly `size` bytes; returns
// "<bad stream>" when zlib refuses it or the size differs.
std::string Inflate(const unsigned char* data, size_t n, size_t size);

// The little-endian 32-bit value at `offset` of `bytes`.
uint32_t U32At(const std::string& bytes, size_t offset);

// `text` in a zero-padded field of `width` bytes, as a fixed text field of
// the package holds it.
std::string PaddedField(const std::string& text, size_t width);

// xorshift32: a quick generator that gives the same sequence everywhere,
// for test data. `state` must not start at 0.
struct Xorshift32 {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// Deterministic bytes: `n` of them from seed `seed`, poorly compressible.
std::string NoiseBytes(size_t n, uint32_t seed);

// Keeps `path` from being opened by the code under test until Release; the
// way depends on the platform (a file held open without sharing on Windows,
// a dangling link elsewhere). Returns a token for Release.
intptr_t MakeUnopenable(const std::string& path);
void Release(intptr_t token, const std::string& path);

}  // namespace quib_test

#endif  // QUIB_TESTS_TEST_UTIL_H_
