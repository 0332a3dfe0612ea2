// Bounded text helpers for fixed-width fields. Plain loops with no C library
// calls, so the installer stub, which links no C runtime, can use them too.
#ifndef QUIB_FORMAT_TEXT_FIELD_H_
#define QUIB_FORMAT_TEXT_FIELD_H_

#include <stddef.h>

namespace quib {

// Length of `text`, looking at no more than `max` bytes.
inline size_t BoundedLength(const char* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n] != 0) ++n;
  return n;
}

// Stores at most `size - 1` characters of `src` in `field` and fills the rest
// of the field with zero bytes. `size` must be at least 1.
inline void SetField(char* field, size_t size, const char* src) {
  size_t i = 0;
  for (; i + 1 < size && src[i] != 0; ++i) field[i] = src[i];
  for (; i < size; ++i) field[i] = 0;
}

// Writes `first` followed by `second` into `out` (capacity `cap`, at least 1),
// cut at `cap - 1` characters and always terminated. Returns the length
// written.
inline size_t JoinText(char* out, size_t cap, const char* first, const char* second) {
  size_t n = 0;
  for (const char* p = first; *p != 0 && n + 1 < cap; ++p) out[n++] = *p;
  for (const char* p = second; *p != 0 && n + 1 < cap; ++p) out[n++] = *p;
  out[n] = 0;
  return n;
}

}  // namespace quib

#endif  // QUIB_FORMAT_TEXT_FIELD_H_
