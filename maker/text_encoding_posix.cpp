// The package code page of the Linux maker, from the environment, and the
// conversions through the C library's iconv, with Windows's mappings where
// the C library's depart from them (code_page_fixes.h).
#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "maker/code_page_fixes.h"
#include "maker/text_encoding.h"

namespace quib {

static bool chosen = false;
static unsigned code_page_number = 1252;
static int choice_failed = 0;
static char origin[160];

// Works out the package code page once.
static void Choose() {
  if (chosen) return;
  chosen = true;
  choice_failed =
      ChoosePackageCodePage(getenv("QUIB_CODEPAGE"), getenv("LC_ALL"), getenv("LC_CTYPE"),
                            getenv("LANG"), &code_page_number, origin, sizeof(origin));
}

unsigned PackageCodePage() {
  Choose();
  return code_page_number;
}

const char* PackageCodePageOrigin() {
  Choose();
  return origin;
}

int CheckPackageCodePage() {
  Choose();
  if (choice_failed) {
    fflush(stdout);  // behind the banner
    fprintf(stderr, "%s\n", origin);
  }
  return choice_failed;
}

// A pair of converters between UTF-8 and one code page, kept open for the
// next call: a run converts to one code page only.
struct Converters {
  unsigned code_page;  // 0 while none is open
  iconv_t to_code_page;
  iconv_t to_utf8;
};
static Converters converters = {0, (iconv_t)-1, (iconv_t)-1};

// Opens the converters for `code_page`. Returns false when iconv has none.
static bool OpenConverters(unsigned code_page) {
  if (converters.code_page == code_page) return true;
  if (converters.code_page != 0) {
    iconv_close(converters.to_code_page);
    iconv_close(converters.to_utf8);
    converters.code_page = 0;
  }
  char name[16];
  snprintf(name, sizeof(name), "CP%u", code_page);
  iconv_t to = iconv_open(name, "UTF-8");
  if (to == (iconv_t)-1) return false;
  iconv_t back = iconv_open("UTF-8", name);
  if (back == (iconv_t)-1) {
    iconv_close(to);
    return false;
  }
  converters.code_page = code_page;
  converters.to_code_page = to;
  converters.to_utf8 = back;
  return true;
}

// Converts `length` bytes at `in` with `cd` into `out` (capacity `cap`),
// from a fresh state. Returns the bytes written, or -1 when iconv refuses.
static long Convert(iconv_t cd, const char* in, size_t length, char* out, size_t cap) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* source = const_cast<char*>(in);
  size_t source_left = length;
  char* target = out;
  size_t target_left = cap;
  if (iconv(cd, &source, &source_left, &target, &target_left) == (size_t)-1) return -1;
  // Whatever a state-keeping code page still holds.
  if (iconv(cd, nullptr, nullptr, &target, &target_left) == (size_t)-1) return -1;
  return (long)(cap - target_left);
}

// Whether code page `code_page` holds some characters in two bytes.
static bool IsDoubleByteCodePage(unsigned code_page) {
  return IsLeadByte(code_page, 0x81);
}

// Writes the bytes of a character as CodePageFix has them into `out`
// (capacity `cap`). Returns the number written, 0 when they do not fit.
static int PutBytes(unsigned bytes, int count, char* out, size_t cap) {
  if ((size_t)count > cap) return 0;
  if (count == 2) out[0] = (char)(bytes >> 8);
  out[count - 1] = (char)(bytes & 0xFF);
  return count;
}

int EncodeCharacter(unsigned code_page, const char* utf8, size_t length, char* out, size_t cap) {
  if (!OpenConverters(code_page)) return -1;
  unsigned bytes = 0;
  const int fixed = WindowsEncoding(code_page, DecodeUtf8Character(utf8, length), &bytes);
  if (fixed > 0) return PutBytes(bytes, fixed, out, cap);
  const long written = Convert(converters.to_code_page, utf8, length, out, cap);
  // A character of a Windows code page takes one byte, or two in the
  // double-byte ones; glibc writes some as a letter and a combining mark,
  // which Windows does not.
  if (written <= 0 || written > (IsDoubleByteCodePage(code_page) ? 2 : 1)) return 0;
  // A character that the code page holds only as a look-alike comes back
  // as another one; Windows refuses such characters too.
  char back[8];
  const long returned = Convert(converters.to_utf8, out, (size_t)written, back, sizeof(back));
  if (returned != (long)length || memcmp(back, utf8, length) != 0) return 0;
  return (int)written;
}

// Writes the UTF-8 form of `code_point` (below U+10000) into `out`
// (capacity `cap`). Returns the number of bytes, 0 when they do not fit.
static long PutUtf8(unsigned code_point, char* out, size_t cap) {
  char bytes[3];
  long n = 1;
  if (code_point < 0x80) {
    bytes[0] = (char)code_point;
  } else if (code_point < 0x800) {
    bytes[0] = (char)(0xC0 | (code_point >> 6));
    bytes[1] = (char)(0x80 | (code_point & 0x3F));
    n = 2;
  } else {
    bytes[0] = (char)(0xE0 | (code_point >> 12));
    bytes[1] = (char)(0x80 | ((code_point >> 6) & 0x3F));
    bytes[2] = (char)(0x80 | (code_point & 0x3F));
    n = 3;
  }
  if ((size_t)n > cap) return 0;
  memcpy(out, bytes, (size_t)n);
  return n;
}

int CodePageToUtf8(unsigned code_page, const char* text, char* out, size_t cap) {
  const size_t n = strlen(text);
  if (!HasNonAscii(text)) {
    if (n >= cap) return 1;
    memcpy(out, text, n + 1);
    return 0;
  }
  if (cap == 0 || !OpenConverters(code_page)) return 1;
  // A character at a time, as Windows reads them: glibc would join a letter
  // and a combining mark of 1258 into one character, which Windows keeps
  // apart.
  size_t o = 0;
  for (const char* p = text; *p != 0;) {
    const size_t length = CodePageCharacterLength(code_page, p);
    const unsigned bytes = length == 2 ? ((unsigned)(unsigned char)p[0] << 8) | (unsigned char)p[1]
                                       : (unsigned char)p[0];
    unsigned code_point = 0;
    long written;
    if (bytes < 0x80) {
      written = PutUtf8(bytes, out + o, cap - 1 - o);  // ASCII, as it is
      if (written == 0) return 1;
    } else if (WindowsDecoding(code_page, bytes, &code_point)) {
      written = PutUtf8(code_point, out + o, cap - 1 - o);
      if (written == 0) return 1;
    } else {
      written = Convert(converters.to_utf8, p, length, out + o, cap - 1 - o);
      if (written <= 0) return 1;
    }
    o += (size_t)written;
    p += length;
  }
  out[o] = 0;
  return 0;
}

}  // namespace quib
