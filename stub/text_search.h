// Searching the installer's texts, which are in the ANSI code page: by
// characters, not bytes, so that the second byte of a double-byte character
// (0x5C in code page 932 among others) is never taken for a backslash.
#ifndef QUIB_STUB_TEXT_SEARCH_H_
#define QUIB_STUB_TEXT_SEARCH_H_

namespace quib {

// Position of the last character of `text` that is one of `set`, stepping
// back by characters of the ANSI code page; `none` when there is none or
// either text is empty.
int FindLastOf(const char* text, const char* set, int none);

// Position of the last backslash of `text`, as FindLastOf finds it; -1 when
// there is none. The stub's every search is this one, with one literal
// set: the link-time optimiser then builds FindLastOf for the backslash
// alone, with no address of a set in the code to relocate.
inline int FindLastBackslash(const char* text) {
  return FindLastOf(text, "\\", -1);
}

}  // namespace quib

#endif  // QUIB_STUB_TEXT_SEARCH_H_
