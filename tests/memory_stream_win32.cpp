// Memory streams on Windows, whose C library has none: each stream is a
// temporary file of its own, opened with _O_TEMPORARY so that Windows
// deletes it when its last handle closes. A stream that writes keeps a
// second handle, through which its bytes are read back once it is closed.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

#include "tests/memory_stream.h"

namespace quib_test {

struct StreamBytes {
  int kept;  // the second handle of a stream that writes, or -1
};

// Opens a new, empty temporary file for reading and writing. Returns its
// descriptor, or -1.
static int OpenTemporary() {
  char dir[MAX_PATH];
  char name[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof(dir), dir);
  if (n == 0 || n >= sizeof(dir) || GetTempFileNameA(dir, "qms", 0, name) == 0) return -1;
  return _open(name, _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
}

FILE* OpenBytesToRead(const std::string& bytes, StreamBytes** held) {
  StreamBytes* b = static_cast<StreamBytes*>(calloc(1, sizeof(StreamBytes)));
  *held = b;
  if (b == nullptr) return nullptr;
  b->kept = -1;
  const int fd = OpenTemporary();
  if (fd < 0) return nullptr;
  if (_write(fd, bytes.data(), (unsigned)bytes.size()) != (int)bytes.size() ||
      _lseek(fd, 0, SEEK_SET) != 0) {
    _close(fd);
    return nullptr;
  }
  FILE* f = _fdopen(fd, "rb");
  if (f == nullptr) _close(fd);
  return f;
}

FILE* OpenBytesToWrite(StreamBytes** held) {
  StreamBytes* b = static_cast<StreamBytes*>(calloc(1, sizeof(StreamBytes)));
  *held = b;
  if (b == nullptr) return nullptr;
  b->kept = -1;
  const int fd = OpenTemporary();
  if (fd < 0) return nullptr;
  b->kept = _dup(fd);
  FILE* f = b->kept >= 0 ? _fdopen(fd, "wb") : nullptr;
  if (f == nullptr) _close(fd);
  return f;
}

std::string WrittenBytes(const StreamBytes* held) {
  std::string bytes;
  if (held->kept < 0) return bytes;
  const long size = _lseek(held->kept, 0, SEEK_END);
  if (size <= 0 || _lseek(held->kept, 0, SEEK_SET) != 0) return bytes;
  bytes.resize((size_t)size);
  const int got = _read(held->kept, &bytes[0], (unsigned)size);
  bytes.resize(got > 0 ? (size_t)got : 0);
  return bytes;
}

void FreeStreamBytes(StreamBytes* held) {
  if (held == nullptr) return;
  if (held->kept >= 0) _close(held->kept);
  free(held);
}

}  // namespace quib_test
