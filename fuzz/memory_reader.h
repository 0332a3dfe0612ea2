// The fuzz targets' package source: the input itself, read from memory.
#ifndef QUIB_FUZZ_MEMORY_READER_H_
#define QUIB_FUZZ_MEMORY_READER_H_

#include <stdint.h>
#include <string.h>

namespace quib {

// The input as a PackageReadFn context.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// PackageReadFn over a MemoryReader: copies up to `n` bytes from its
// position and returns how many, 0 at the end.
inline uint32_t ReadFromMemory(void* context, void* dst, uint32_t n) {
  MemoryReader* reader = static_cast<MemoryReader*>(context);
  const size_t left = reader->size - reader->position;
  const size_t got = n < left ? n : left;
  if (got > 0) memcpy(dst, reader->data + reader->position, got);
  reader->position += got;
  return (uint32_t)got;
}

}  // namespace quib

#endif  // QUIB_FUZZ_MEMORY_READER_H_
