#include "stub/text_search.h"

#include <windows.h>

namespace quib {

int FindLastOf(const char* text, const char* set, int none) {
  if (text[0] == 0 || set[0] == 0) return none;
  const char* p = text;
  while (p[1] != 0) ++p;
  for (;;) {
    for (const char* s = set; *s != 0; ++s) {
      if (*p == *s) return (int)(p - text);
    }
    // By characters, so that the second byte of a double-byte character is
    // never taken for a backslash.
    const char* prev = CharPrevA(text, p);
    if (prev == p) return none;
    p = prev;
  }
}

}  // namespace quib
