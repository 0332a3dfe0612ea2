// The package code page of the Windows maker, the system's ANSI code page,
// and the conversions through Win32.
#include <windows.h>

#include <stdio.h>

#include "maker/text_encoding.h"

namespace quib {

unsigned PackageCodePage() {
  return GetACP();
}

const char* PackageCodePageOrigin() {
  return "the system's ANSI code page";
}

int CheckPackageCodePage() {
  // Whatever the system uses, its file functions give names in it.
  return 0;
}

int EncodeCharacter(unsigned code_page, const char* utf8, size_t length, char* out, size_t cap) {
  if (!IsValidCodePage(code_page)) return -1;
  wchar_t wide[4];
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, (int)length, wide, 4);
  if (units <= 0) return 0;
  // No best fit: a character that would not come back unchanged becomes the
  // default character, and counts as one the code page cannot hold.
  BOOL used_default = FALSE;
  const int written = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide, units, out,
                                          (int)cap, nullptr, &used_default);
  if (written <= 0 || used_default) return 0;
  return written;
}

// Room for a text of the code page in UTF-16 while it is converted: every
// path that the maker converts fits.
static const size_t kWideTextUnits = 1024;

int CodePageToUtf8(unsigned code_page, const char* text, char* out, size_t cap) {
  wchar_t wide[kWideTextUnits];
  const int units =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text, -1, wide, (int)kWideTextUnits);
  if (units <= 0) return 1;
  const int written = WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, (int)cap, nullptr, nullptr);
  return written > 0 ? 0 : 1;
}

}  // namespace quib
