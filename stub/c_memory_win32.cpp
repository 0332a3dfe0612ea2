// The four memory routines that the compiler and the inflaters call, for
// the installer stub, which links no C runtime. The string instructions are
// short, and fast on every processor since 2012; the inflaters copy their
// matches themselves and come here only for stored blocks and set-up.
#include <stddef.h>

extern "C" {

// Copies `n` bytes from `src` to `dst`; the two do not overlap.
void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  __asm__ volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dst;
}

// Copies `n` bytes from `src` to `dst`, which may overlap.
void* memmove(void* dst, const void* src, size_t n) {
  if (dst <= src || (const char*)src + n <= (char*)dst) return memcpy(dst, src, n);
  // Backwards, from the last byte.
  void* d = (char*)dst + n - 1;
  const void* s = (const char*)src + n - 1;
  __asm__ volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return dst;
}

// Sets `n` bytes at `dst` to `value`.
void* memset(void* dst, int value, size_t n) {
  void* d = dst;
  __asm__ volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return dst;
}

// Compares `n` bytes at `a` and `b` as unsigned bytes.
int memcmp(const void* a, const void* b, size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (; n > 0; --n, ++p, ++q) {
    if (*p != *q) return *p - *q;
  }
  return 0;
}

}  // extern "C"
