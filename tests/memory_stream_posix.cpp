// Memory streams on POSIX: fmemopen reads a buffer, open_memstream writes
// one, and neither touches a file.
#include <stdlib.h>
#include <string.h>

#include "tests/memory_stream.h"

namespace quib_test {

struct StreamBytes {
  char* data;  // malloc'd; for a stream that writes, open_memstream's
  size_t size;
};

FILE* OpenBytesToRead(const std::string& bytes, StreamBytes** held) {
  StreamBytes* b = static_cast<StreamBytes*>(calloc(1, sizeof(StreamBytes)));
  *held = b;
  if (b == nullptr) return nullptr;
  b->size = bytes.size();
  b->data = static_cast<char*>(malloc(b->size > 0 ? b->size : 1));
  if (b->data == nullptr) return nullptr;
  memcpy(b->data, bytes.data(), b->size);
  return fmemopen(b->data, b->size, "rb");
}

FILE* OpenBytesToWrite(StreamBytes** held) {
  StreamBytes* b = static_cast<StreamBytes*>(calloc(1, sizeof(StreamBytes)));
  *held = b;
  if (b == nullptr) return nullptr;
  return open_memstream(&b->data, &b->size);
}

std::string WrittenBytes(const StreamBytes* held) {
  return held->data != nullptr ? std::string(held->data, held->size) : std::string();
}

void FreeStreamBytes(StreamBytes* held) {
  if (held == nullptr) return;
  free(held->data);
  free(held);
}

}  // namespace quib_test
