// Small bounded text routines for the installer stub, which has no C runtime
// to lean on. Every writer takes its destination's capacity and never stores
// past it; what does not fit is cut, and the text stays terminated.
#ifndef QUIB_STUB_STUB_TEXT_H_
#define QUIB_STUB_STUB_TEXT_H_

#include <stddef.h>

namespace quib {

// Appends `text` to the text of length `*len` in `out` (capacity `cap`, at
// least 1), keeping at most `cap - 1` characters in all, and terminates it.
// Updates `*len` to the new length.
inline void AppendText(char* out, size_t cap, size_t* len, const char* text) {
  size_t n = *len;
  while (*text != 0 && n + 1 < cap) out[n++] = *text++;
  out[n] = 0;
  *len = n;
}

// Sets `n` bytes at `dst` to zero.
inline void ZeroBytes(void* dst, size_t n) {
  unsigned char* p = static_cast<unsigned char*>(dst);
  while (n-- > 0) *p++ = 0;
}

}  // namespace quib

#endif  // QUIB_STUB_STUB_TEXT_H_
