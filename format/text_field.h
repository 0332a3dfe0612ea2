// Bounded text helpers for fixed-width fields and buffers. Every writer takes
// its destination's capacity and never stores past it; what does not fit is
// cut, and the text stays terminated. Plain loops with no C library calls, so
// the installer stub, which links no C runtime, uses them as the maker does.
#ifndef QUIB_FORMAT_TEXT_FIELD_H_
#define QUIB_FORMAT_TEXT_FIELD_H_

#include <stdarg.h>
#include <stddef.h>

namespace quib {

// Length of `text`, looking at no more than `max` bytes.
inline size_t BoundedLength(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n] != 0) ++n;
  return n;
}

// Appends the texts that follow `len`, up to a null pointer, to the text
// of length `len` in `out` (capacity `cap`, at least 1), keeping at most
// `cap - 1` characters in all, terminates it and returns the new length.
// One call for the pieces of a message: each piece then costs the stub a
// pushed argument rather than a call.
inline size_t AppendTexts(char* out, size_t cap, size_t len, ...) {
  va_list texts;
  va_start(texts, len);
  for (const char* text; (text = va_arg(texts, const char*)) != nullptr;) {
    while (*text != 0 && len + 1 < cap) out[len++] = *text++;
  }
  va_end(texts);
  out[len] = 0;
  return len;
}

// Appends `text` to the text of length `*len` in `out` (capacity `cap`, at
// least 1), as AppendTexts does, and updates `*len` to the new length. The
// stub's code for it is then AppendTexts's, once.
inline void AppendText(char* out, size_t cap, size_t* len, const char* text) {
  *len = AppendTexts(out, cap, *len, text, nullptr);
}

// Stores at most `size - 1` characters of `src` in `field` and fills the rest
// of the field with zero bytes. `size` must be at least 1.
inline void SetField(char* field, size_t size, const char* src) {
  for (size_t i = AppendTexts(field, size, 0, src, nullptr); i < size; ++i) field[i] = 0;
}

// Writes `first` followed by `second` into `out` (capacity `cap`, at least 1),
// cut at `cap - 1` characters and always terminated. Returns the length
// written.
inline size_t JoinText(char* out, size_t cap, const char* first, const char* second) {
  return AppendTexts(out, cap, 0, first, second, nullptr);
}

// Copies the `n` bytes at `src` to `dst`; the two do not overlap.
inline void CopyBytes(void* dst, const void* src, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  while (n-- > 0) *d++ = *s++;
}

// Sets `n` bytes at `dst` to zero.
inline void ZeroBytes(void* dst, size_t n) {
  unsigned char* p = static_cast<unsigned char*>(dst);
  while (n-- > 0) *p++ = 0;
}

}  // namespace quib

#endif  // QUIB_FORMAT_TEXT_FIELD_H_
