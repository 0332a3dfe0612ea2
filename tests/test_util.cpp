/*
 * Gives tests scratch directories, whole-file reading and writing, and small helpers for checking
 * or making binary data. MakeTempDir notes each directory it makes in a shared list, which an exit
 * handler walks to remove them. WriteFile aborts the program when it cannot open or write, whereas
 * ReadFile and Inflate return marker strings that a test can compare.
 */
#include "tests/test_util.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <vector>

namespace quib_test {

namespace fs = std::filesystem;

// Directories made by MakeTempDir, removed when the test program ends.
std::vector<std::string>* g_temp_dirs = nullptr;

void RemoveTempDirs() {
  for (const std::string& dir : *g_temp_dirs) {
    std::error_code ec;  // a file still held by a child process stays
    fs::remove_all(dir, ec);
  }
}

// Names hold the process id, so that no two test programs running at once
// ever make (and remove) a directory of the same name.
std::string MakeTempDir(const std::string& base_dir) {
  static std::atomic<int> counter{0};
  // The handler is registered once, together with the list. The list is never deleted, so it still
  // exists when the handler runs.
  if (g_temp_dirs == nullptr) {
    g_temp_dirs = new std::vector<std::string>;
    atexit(RemoveTempDirs);
  }
  const fs::path base = base_dir.empty() ? fs::temp_directory_path() : fs::path(base_dir);
  for (int attempt = 0;; ++attempt) {
    const fs::path dir =
        base / ("quib-test-" + std::to_string(getpid()) + "-" +
                std::to_string(::time(nullptr) % 100000) + "-" + std::to_string(counter++));
    std::error_code ec;
    // create_directory returns false for a directory that already exists, so an old one is not
    // reused; the next attempt has a new counter value.
    if (fs::create_directory(dir, ec)) {
      g_temp_dirs->push_back(dir.string());
      return dir.string();
    }
    if (attempt > 1000) abort();
  }
}

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  fclose(f);
}

std::string ReadFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes.append(buf, n);
  fclose(f);
  return bytes;
}

std::string Inflate(const unsigned char* data, size_t n, size_t size) {
  // The spare byte exposes a stream that is too long: one byte extra makes out_len differ from
  // size, and more makes uncompress fail.
  std::string out(size + 1, '\0');
  uLongf out_len = (uLongf)out.size();
  if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &out_len, data, (uLong)n) != Z_OK ||
      out_len != size) {
    return "<bad stream>";
  }
  out.resize(out_len);
  return out;
}

uint32_t U32At(const std::string& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0xFFFFFFFFu;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | (unsigned char)bytes[offset + i];
  return v;
}

std::string PaddedField(const std::string& text, size_t width) {
  std::string field = text;
  // resize also cuts: text longer than width loses its end, and text of exactly width bytes gets
  // no zero.
  field.resize(width, '\0');
  return field;
}

std::string NoiseBytes(size_t n, uint32_t seed) {
  std::string out(n, '\0');
  // Adding 1 keeps seed 0 from giving state 0, which Next would never leave.
  Xorshift32 bits{seed * 2654435761u + 1};
  for (size_t i = 0; i < n; ++i) out[i] = (char)(bits.Next() >> 24);
  return out;
}

}  // namespace quib_test
