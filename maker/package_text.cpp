#include "maker/package_text.h"

#include <string.h>

#include "maker/text_encoding.h"

namespace quib {

// Converts the zero-terminated `piece` of one or two bytes; true when it
// is exactly one character, whose UTF-8 form is then in `utf8`.
static bool ConvertsToOneCharacter(unsigned code_page, const char* piece, char* utf8,
                                   size_t* utf8_length) {
  char converted[16];
  if (CodePageToUtf8(code_page, piece, converted, sizeof(converted)) != 0) return false;
  const size_t n = strlen(converted);
  // The platform's converter is trusted no further than this: one valid
  // UTF-8 character and nothing else.
  if (n == 0 || n >= kCharacterSize || Utf8CharacterLength(converted) != n) return false;
  memcpy(utf8, converted, n + 1);
  *utf8_length = n;
  return true;
}

size_t DecodePackageCharacter(unsigned code_page, const char* text, size_t length, char* utf8,
                              size_t* utf8_length) {
  const unsigned char first = (unsigned char)text[0];
  *utf8_length = 0;
  utf8[0] = 0;
  if (first == 0) return 1;
  // Every ANSI code page holds ASCII as it is.
  if (first < 0x80) {
    utf8[0] = (char)first;
    utf8[1] = 0;
    *utf8_length = 1;
    return 1;
  }
  char piece[3] = {(char)first, 0, 0};
  if (ConvertsToOneCharacter(code_page, piece, utf8, utf8_length)) return 1;
  // A lead byte converts only together with its trail byte.
  if (length >= 2 && text[1] != 0) {
    piece[1] = text[1];
    if (ConvertsToOneCharacter(code_page, piece, utf8, utf8_length)) return 2;
  }
  *utf8_length = 0;
  utf8[0] = 0;
  return 1;
}

// Control characters: C0, DEL and C1.
static bool IsControl(unsigned c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Characters that change the direction of the text around them, which
// could make one name look like another (a name that reads "txt.exe" and
// ends in ".txt").
static bool ChangesDirection(unsigned c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

unsigned PrintPackageText(FILE* out, unsigned code_page, const char* text, size_t length,
                          int style) {
  unsigned unconverted = 0;
  size_t at = 0;
  while (at < length) {
    char utf8[kCharacterSize];
    size_t utf8_length = 0;
    const size_t taken =
        DecodePackageCharacter(code_page, text + at, length - at, utf8, &utf8_length);
    const unsigned c = utf8_length > 0 ? DecodeUtf8Character(utf8, utf8_length) : 0;
    if (utf8_length == 0) ++unconverted;
    if (style == kTextJson) {
      if (utf8_length == 0) {
        fputs("\\ufffd", out);
      } else if (c == '"' || c == '\\') {
        fprintf(out, "\\%c", (char)c);
      } else if (IsControl(c) || ChangesDirection(c)) {
        fprintf(out, "\\u%04x", c);
      } else {
        fputs(utf8, out);
      }
    } else if (utf8_length == 0 || IsControl(c)) {
      for (size_t i = 0; i < taken; ++i) fprintf(out, "\\x%02X", (unsigned char)text[at + i]);
    } else if (ChangesDirection(c)) {
      fprintf(out, "\\u%04X", c);
    } else {
      fputs(utf8, out);
    }
    at += taken;
  }
  return unconverted;
}

int PackageTextToUtf8(unsigned code_page, const char* text, char* out, size_t cap) {
  const size_t length = strlen(text);
  size_t n = 0;
  for (size_t at = 0; at < length;) {
    char utf8[kCharacterSize];
    size_t utf8_length = 0;
    at += DecodePackageCharacter(code_page, text + at, length - at, utf8, &utf8_length);
    if (utf8_length == 0 || n + utf8_length >= cap) {
      if (cap > 0) out[0] = 0;
      return 1;
    }
    memcpy(out + n, utf8, utf8_length);
    n += utf8_length;
  }
  if (cap == 0) return 1;
  out[n] = 0;
  return 0;
}

}  // namespace quib
