// How the maker shows the texts of a QUIBfile that it reads back: bytes of
// the package code page, read character by character with the conversion
// of the platform (text_encoding.h), written out as UTF-8. A byte that is
// no character of the code page, and a character that would act on a
// terminal or reorder the text around it, is shown as an escape instead,
// so that no name in a package can pass itself off as another.
#ifndef QUIB_MAKER_PACKAGE_TEXT_H_
#define QUIB_MAKER_PACKAGE_TEXT_H_

#include <stddef.h>
#include <stdio.h>

namespace quib {

// Room for one character in UTF-8, with its terminating zero byte.
const size_t kCharacterSize = 8;

// Reads the character at `text` (`length` bytes left, at least 1) in code
// page `code_page`: a single byte or, in a double-byte code page, a lead
// byte and its trail byte. Returns the bytes it takes, and puts its UTF-8
// form into `utf8` (capacity kCharacterSize, zero-terminated) with its
// length in `*utf8_length`; that length is 0 when the byte at `text` is no
// character of the code page, and 1 is returned then.
size_t DecodePackageCharacter(unsigned code_page, const char* text, size_t length, char* utf8,
                              size_t* utf8_length);

// How PrintPackageText writes a text.
enum PackageTextStyle {
  // UTF-8. Bytes that are no character, and control characters, as \xNN
  // for each byte; characters that change the direction of text as \uXXXX.
  kTextPlain = 0,
  // The inside of a JSON string, in UTF-8: quotation mark and backslash
  // escaped, control and direction characters as \u00XX or \uXXXX, and a
  // byte that is no character as \ufffd, the replacement character.
  kTextJson = 1,
};

// Writes the `length` bytes of `text` (a text of code page `code_page`;
// a zero byte counts as no character) to `out` in `style`. Returns how
// many bytes were no character of the code page.
unsigned PrintPackageText(FILE* out, unsigned code_page, const char* text, size_t length,
                          int style);

// Converts the zero-terminated `text` of code page `code_page` whole into
// UTF-8 in `out` (capacity `cap`). Returns 0; or 1 when a byte is no
// character of the code page or the result does not fit, `out` then
// holding no text.
int PackageTextToUtf8(unsigned code_page, const char* text, char* out, size_t cap);

}  // namespace quib

#endif  // QUIB_MAKER_PACKAGE_TEXT_H_
