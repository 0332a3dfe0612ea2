// Prints the maker's conversions of every character of one code page, the
// way the maker of this build does them (iconv with Windows's mappings on
// Linux, Win32 on Windows), so that a test can compare both makers':
//   code_page_table CODE_PAGE
// A line "U+XXXX BYTES" for every character from U+0080 to U+FFFF that the
// code page holds, with its bytes in hexadecimal; then a line "BYTES
// U+XXXX..." for every byte from 0x80 on and every pair of a lead byte and
// a byte after it that reads as characters, "BYTES -" for those that do not.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "maker/text_encoding.h"

namespace {

// Writes the UTF-8 form of `code_point` (below U+10000, no surrogate) into
// `out` and returns its length.
size_t Utf8Of(unsigned code_point, char* out) {
  if (code_point < 0x800) {
    out[0] = (char)(0xC0 | (code_point >> 6));
    out[1] = (char)(0x80 | (code_point & 0x3F));
    return 2;
  }
  out[0] = (char)(0xE0 | (code_point >> 12));
  out[1] = (char)(0x80 | ((code_point >> 6) & 0x3F));
  out[2] = (char)(0x80 | (code_point & 0x3F));
  return 3;
}

// Prints how the bytes `text` read: as characters, or "-".
void PrintDecoding(unsigned code_page, const char* text) {
  char utf8[64];
  for (const char* p = text; *p != 0; ++p) printf("%02X", (unsigned char)*p);
  if (quib::CodePageToUtf8(code_page, text, utf8, sizeof(utf8)) != 0) {
    printf(" -\n");
    return;
  }
  for (const char* p = utf8; *p != 0;) {
    const size_t length = quib::Utf8CharacterLength(p);
    if (length == 0) {
      printf(" ?");
      break;
    }
    printf(" U+%04X", quib::DecodeUtf8Character(p, length));
    p += length;
  }
  printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: code_page_table CODE_PAGE\n");
    return 2;
  }
  const unsigned code_page = (unsigned)strtoul(argv[1], nullptr, 10);
  for (unsigned code_point = 0x80; code_point < 0x10000; ++code_point) {
    if (code_point >= 0xD800 && code_point < 0xE000) continue;
    char utf8[4], bytes[8];
    const size_t length = Utf8Of(code_point, utf8);
    const int written = quib::EncodeCharacter(code_page, utf8, length, bytes, sizeof(bytes));
    if (written < 0) {
      fprintf(stderr, "no converter for code page %u\n", code_page);
      return 1;
    }
    if (written == 0) continue;
    printf("U+%04X ", code_point);
    for (int i = 0; i < written; ++i) printf("%02X", (unsigned char)bytes[i]);
    printf("\n");
  }
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    const char one[2] = {(char)lead, 0};
    PrintDecoding(code_page, one);
    if (!quib::IsLeadByte(code_page, (unsigned char)lead)) continue;
    for (unsigned trail = 0x01; trail < 0x100; ++trail) {
      const char two[3] = {(char)lead, (char)trail, 0};
      PrintDecoding(code_page, two);
    }
  }
  return 0;
}
