/*
 * Finds out whether a script is UTF-8, chooses the package's ANSI code page, and converts
 * statement arguments and found file names to it. A byte-wise checker does the groundwork, both
 * for judging a whole script and for splitting text into characters. Both kinds of text pass
 * through one conversion loop, which stops at the first character it cannot take and records why;
 * the formatter turns that record into a message. Whether the conversion was announced is kept for
 * the whole process, so the notice appears once.
 */
#include "maker/text_encoding.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "format/text_field.h"

namespace quib {

void StartUtf8Check(Utf8Checker* check) {
  memset(check, 0, sizeof(*check));
}

// `pending` counts the bytes still due in the current character, and `low` and `high` bound the
// next one. For E2 82 AC, E2 sets pending to 2 and the other two bytes bring it back to 0. Once
// invalid, the state stays invalid whatever follows.
void CheckUtf8Byte(Utf8Checker* check, unsigned char b) {
  // Recorded before the early return, so the flag is right for invalid text too.
  if (b > 0x7F) check->above_ascii = 1;
  if (check->invalid) return;
  if (check->pending > 0) {
    if (b < check->low || b > check->high) {
      check->invalid = 1;
      return;
    }
    check->pending--;
    // The narrower range applies to the second byte alone; later ones may be anything from 80 to
    // BF.
    check->low = 0x80;
    check->high = 0xBF;
    return;
  }
  if (b < 0x80) return;
  // The second byte's range rules out overlong forms, surrogates and
  // anything beyond U+10FFFF.
  check->low = 0x80;
  check->high = 0xBF;
  // C0 and C1 could only start overlong forms. They end in the last branch, as do F5 and above and
  // a continuation byte with no lead.
  if (b >= 0xC2 && b <= 0xDF) {
    check->pending = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    check->pending = 2;
    if (b == 0xE0) check->low = 0xA0;
    if (b == 0xED) check->high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    check->pending = 3;
    if (b == 0xF0) check->low = 0x90;
    if (b == 0xF4) check->high = 0x8F;
  } else {
    check->invalid = 1;
  }
}

// Text that stops in the middle of a character is not valid; empty text is.
bool CheckedValidUtf8(const Utf8Checker* check) {
  return !check->invalid && check->pending == 0;
}

// Returns 0 both at the end of the text and for bytes that are not UTF-8, so a caller checks for
// the end first. It never reads beyond the terminator: a zero inside a character falls outside the
// expected range and stops the loop.
size_t Utf8CharacterLength(const char* text) {
  if (text[0] == 0) return 0;
  Utf8Checker check;
  StartUtf8Check(&check);
  for (size_t i = 0; i < 4; ++i) {
    CheckUtf8Byte(&check, (unsigned char)text[i]);
    if (check.invalid) return 0;
    if (check.pending == 0) return i + 1;
  }
  return 0;
}

// `length` must come from Utf8CharacterLength and not be 0, since nothing is checked here. C3 A9
// gives 3 from the lead byte, then 3 * 64 + 41 = 233, which is U+00E9.
unsigned DecodeUtf8Character(const char* text, size_t length) {
  const unsigned char* p = (const unsigned char*)text;
  if (length == 1) return p[0];
  static const unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
  unsigned c = p[0] & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
  return c;
}

// A language, or a language in one territory, and its ANSI code page, as
// Windows's locale data give them.
struct LocaleCodePage {
  const char* name;
  unsigned code_page;
};

// Languages whose Windows code page is not 1252. A territory entry comes
// before its language's.
static const LocaleCodePage kLocaleCodePages[] = {
    {"th", 874},  {"ja", 932},  {"zh_TW", 950}, {"zh_HK", 950}, {"zh_MO", 950}, {"zh", 936},
    {"ko", 949},  {"pl", 1250}, {"cs", 1250},   {"hu", 1250},   {"sk", 1250},   {"sl", 1250},
    {"hr", 1250}, {"ro", 1250}, {"sq", 1250},   {"bs", 1250},   {"ru", 1251},   {"uk", 1251},
    {"be", 1251}, {"bg", 1251}, {"mk", 1251},   {"sr", 1251},   {"kk", 1251},   {"ky", 1251},
    {"tt", 1251}, {"mn", 1251}, {"tg", 1251},   {"ba", 1251},   {"el", 1253},   {"tr", 1254},
    {"az", 1254}, {"uz", 1254}, {"he", 1255},   {"iw", 1255},   {"yi", 1255},   {"ar", 1256},
    {"fa", 1256}, {"ur", 1256}, {"lt", 1257},   {"lv", 1257},   {"et", 1257},   {"vi", 1258},
};

// "zh_TW.UTF-8" is cut to "zh_TW" and finds 950 by its own entry; "zh_CN" has none and falls
// through to "zh", 936. What no entry matches, such as "C", gets 1252.
unsigned CodePageOfLocale(const char* locale) {
  if (locale == nullptr) return 1252;
  // language and territory: up to the codeset or the modifier
  char name[16];
  size_t n = 0;
  while (locale[n] != 0 && locale[n] != '.' && locale[n] != '@' && n + 1 < sizeof(name)) {
    name[n] = locale[n];
    ++n;
  }
  name[n] = 0;
  // Serbian written in Latin letters has the Central European code page.
  if (strncmp(name, "sr", 2) == 0 && strstr(locale, "@latin") != nullptr) return 1250;
  const char* underscore = strchr(name, '_');
  const size_t language_length = underscore != nullptr ? (size_t)(underscore - name) : n;
  for (const LocaleCodePage& entry : kLocaleCodePages) {
    const size_t len = strlen(entry.name);
    const bool with_territory = strchr(entry.name, '_') != nullptr;
    // An entry with a territory must match the whole name. One without must match the language in
    // length too, so that a longer language code with the same first letters does not pass.
    if (with_territory ? strcmp(name, entry.name) == 0
                       : len == language_length && strncmp(name, entry.name, len) == 0) {
      return entry.code_page;
    }
  }
  return 1252;
}

bool IsKnownCodePage(unsigned number) {
  return number == 874 || number == 932 || number == 936 || number == 949 || number == 950 ||
         (number >= 1250 && number <= 1258);
}

// A QUIB_CODEPAGE that is set decides alone, even when it is empty or wrong: then the result is 1
// and no locale is consulted. `number` and `origin` are filled in either way.
int ChoosePackageCodePage(const char* quib_codepage, const char* lc_all, const char* lc_ctype,
                          const char* lang, unsigned* number, char* origin, size_t cap) {
  if (quib_codepage != nullptr) {
    char* end = nullptr;
    const unsigned long value = strtoul(quib_codepage, &end, 10);
    // strtoul would accept leading blanks and a sign, so the first character has to be a digit.
    // The range is checked before the value is narrowed to unsigned.
    if (quib_codepage[0] < '0' || quib_codepage[0] > '9' || *end != 0 || value > 65535 ||
        !IsKnownCodePage((unsigned)value)) {
      *number = 1252;
      snprintf(origin, cap,
               "QUIB_CODEPAGE=%s is not a code page this maker converts to "
               "(874, 932, 936, 949, 950, 1250 to 1258)",
               quib_codepage);
      return 1;
    }
    *number = (unsigned)value;
    snprintf(origin, cap, "from QUIB_CODEPAGE=%s", quib_codepage);
    return 0;
  }
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  const char* values[] = {lc_all, lc_ctype, lang};
  for (int i = 0; i < 3; ++i) {
    // A variable set to nothing counts as not set, and the next one gets its turn.
    if (values[i] == nullptr || values[i][0] == 0) continue;
    *number = CodePageOfLocale(values[i]);
    snprintf(origin, cap, "from %s=%s", names[i], values[i]);
    return 0;
  }
  *number = 1252;
  snprintf(origin, cap, "no locale is set");
  return 0;
}

bool IsLeadByte(unsigned code_page, unsigned char byte) {
  switch (code_page) {
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

// A lead byte right before the terminator counts as one byte, so that a walk over the text cannot
// step past its end.
size_t CodePageCharacterLength(unsigned code_page, const char* text) {
  if (text[0] == 0) return 0;
  return IsLeadByte(code_page, (unsigned char)text[0]) && text[1] != 0 ? 2 : 1;
}

// `max` is in bytes. In code page 932, two characters of two bytes each with a max of 3 give 2,
// not half of the second.
size_t WholeCharactersLength(unsigned code_page, const char* text, size_t max) {
  size_t n = 0;
  for (;;) {
    const size_t length = CodePageCharacterLength(code_page, text + n);
    if (length == 0 || n + length > max) return n;
    n += length;
  }
}

// `size` must be at least 1. One byte is held back for the terminator, and everything behind the
// text is zeroed.
void SetFieldByCharacters(char* field, size_t size, const char* text) {
  const size_t n = WholeCharactersLength(PackageCodePage(), text, size - 1);
  memcpy(field, text, n);
  memset(field + n, 0, size - n);
}

static bool announced = false;
static void (*notice_hook)(void*) = nullptr;
static void* notice_hook_argument = nullptr;

void SetConversionNoticeHook(void (*before)(void* argument), void* argument) {
  notice_hook = before;
  notice_hook_argument = argument;
}

void AnnounceConversion() {
  if (announced) return;
  // Set before the hook runs, so a hook that itself comes back here does not announce a second
  // time.
  announced = true;
  if (notice_hook != nullptr) notice_hook(notice_hook_argument);
  // Behind what standard output holds, as every explanation is.
  fflush(stdout);
  fprintf(stderr, "Converting text to code page %u (%s)\n", PackageCodePage(),
          PackageCodePageOrigin());
}

// Returns 0 with the converted text in `out`, or 1 with `refusal` filled in and `out` empty; half
// a conversion is never left behind. With a `cap` of 0 nothing is written to `out`.
int TextToCodePage(unsigned code_page, const char* utf8, bool is_path, char* out, size_t cap,
                   TextRefusal* refusal) {
  memset(refusal, 0, sizeof(*refusal));
  if (cap == 0) {
    refusal->reason = kTextTooLong;
    return 1;
  }
  size_t o = 0;
  int reason = kTextConverted;
  for (const char* p = utf8; *p != 0;) {
    const size_t length = Utf8CharacterLength(p);
    if (length == 0) {
      reason = kTextNotUtf8;
      break;
    }
    char bytes[8];
    int written = 1;
    if (length == 1) {
      bytes[0] = *p;  // ASCII is the same in every ANSI code page
    } else {
      written = EncodeCharacter(code_page, p, length, bytes, sizeof(bytes));
    }
    // In code pages such as 932 the second byte of a character can be 5C, the backslash, and would
    // split a path in two. A plain backslash has length 1 and passes.
    if (written <= 0 || (is_path && length > 1 && memchr(bytes, '\\', (size_t)written))) {
      reason = written < 0    ? kTextNoConverter
               : written == 0 ? kTextNotInCodePage
                              : kTextSplitsAtBackslash;
      refusal->code_point = DecodeUtf8Character(p, length);
      memcpy(refusal->character, p, length);
      refusal->character[length] = 0;
      break;
    }
    // Equal is already too much, as the terminator needs a place: a `cap` of 4 holds three bytes
    // of text.
    if (o + (size_t)written >= cap) {
      reason = kTextTooLong;
      break;
    }
    memcpy(out + o, bytes, (size_t)written);
    o += (size_t)written;
    p += length;
  }
  if (reason != kTextConverted) {
    refusal->reason = reason;
    out[0] = 0;
    return 1;
  }
  out[o] = 0;
  return 0;
}

bool HasNonAscii(const char* text) {
  for (; *text != 0; ++text) {
    if ((unsigned char)*text > 0x7F) return true;
  }
  return false;
}

// Reads the whole script to judge it, then leaves the stream at the first byte of text, behind a
// byte order mark if there is one.
void TakeScriptEncoding(FILE* script, ScriptEncoding* encoding) {
  encoding->is_utf8 = 0;
  if (fseek(script, 0, SEEK_SET) != 0) return;
  Utf8Checker check;
  StartUtf8Check(&check);
  unsigned char head[kUtf8BomLength];
  size_t head_length = 0;
  int c;
  while ((c = getc(script)) != EOF) {
    if (head_length < kUtf8BomLength) head[head_length++] = (unsigned char)c;
    CheckUtf8Byte(&check, (unsigned char)c);
  }
  const bool bom = head_length == kUtf8BomLength && memcmp(head, kUtf8Bom, kUtf8BomLength) == 0;
  // The mark settles it even if invalid bytes follow. Without it the text must be valid throughout
  // and hold something beyond ASCII; pure ASCII needs no conversion and stays 0.
  encoding->is_utf8 = bom || (CheckedValidUtf8(&check) && check.above_ascii);
  clearerr(script);
  fseek(script, 0, SEEK_SET);
  if (bom) {
    for (size_t i = 0; i < kUtf8BomLength; ++i) getc(script);
  }
}

// Room for a statement's argument once converted: more than a line of a
// script holds.
static const size_t kConvertedSize = 4096;

// Converts in place, by way of a second buffer, so a refused argument is still as it was written.
int ConvertStatementArgument(const ScriptEncoding* encoding, bool is_path, char* argument,
                             size_t capacity, TextRefusal* refusal) {
  memset(refusal, 0, sizeof(*refusal));
  if (!encoding->is_utf8 || !HasNonAscii(argument)) return 0;
  AnnounceConversion();
  // No character is longer in an ANSI code page than in UTF-8, so the
  // result fits where the argument was.
  char converted[kConvertedSize];
  const size_t cap = capacity < sizeof(converted) ? capacity : sizeof(converted);
  if (TextToCodePage(PackageCodePage(), argument, is_path, converted, cap, refusal) != 0) return 1;
  memcpy(argument, converted, strlen(converted) + 1);
  return 0;
}

int FoundNameToCodePage(const char* utf8_name, char* name, size_t cap, TextRefusal* refusal) {
  // An ASCII name passes through unchanged; only another is a conversion.
  if (HasNonAscii(utf8_name)) AnnounceConversion();
  if (TextToCodePage(PackageCodePage(), utf8_name, true, name, cap, refusal) == 0) return 0;
  // After a refusal the caller gets the name unconverted, as far as it fits, together with the 1.
  SetField(name, cap, utf8_name);
  return 1;
}

void FormatTextRefusal(const TextRefusal* refusal, const char* found_name, int line_number,
                       char* message, size_t cap) {
  // What the message is about, as each kind of message names it: "Line 7"
  // for a line of the script; for a found name, its text with what is not
  // UTF-8 spelt out, quoted behind "AddFile: ".
  char subject[kShownNameSize + 32];
  char named[sizeof(subject) + 16];
  char converting[sizeof(subject) + 48];
  if (found_name == nullptr) {
    snprintf(subject, sizeof(subject), "Line %d", line_number);
    snprintf(named, sizeof(named), "%s", subject);
    snprintf(converting, sizeof(converting), "%s: this maker cannot convert text", subject);
  } else {
    char shown[kShownNameSize];
    size_t s = 0;
    // Bytes that are not UTF-8 appear as four characters, such as \xE9; with the terminator that
    // makes the 5 that must still fit.
    for (const char* p = found_name; *p != 0 && s + 5 < sizeof(shown);) {
      const size_t length = Utf8CharacterLength(p);
      if (length == 0) {
        s += (size_t)snprintf(shown + s, sizeof(shown) - s, "\\x%02X", (unsigned char)*p);
        ++p;
        continue;
      }
      if (s + length >= sizeof(shown)) break;
      memcpy(shown + s, p, length);
      s += length;
      p += length;
    }
    shown[s] = 0;
    snprintf(subject, sizeof(subject), "AddFile: \"%s\"", shown);
    snprintf(named, sizeof(named), "AddFile: the name \"%s\"", shown);
    snprintf(converting, sizeof(converting), "AddFile: this maker cannot convert \"%s\"", shown);
  }
  const unsigned code_page = PackageCodePage();
  switch (refusal->reason) {
    case kTextNotUtf8:
      snprintf(message, cap, "%s is not UTF-8\n", named);
      break;
    case kTextSplitsAtBackslash:
      snprintf(message, cap,
               "%s holds \"%s\" (U+%04X), whose bytes in code page %u hold a backslash\n", subject,
               refusal->character, refusal->code_point, code_page);
      break;
    case kTextNoConverter:
      snprintf(message, cap, "%s to code page %u\n", converting, code_page);
      break;
    case kTextTooLong:
      snprintf(message, cap, "%s is too long\n", named);
      break;
    default:
      snprintf(message, cap, "%s holds \"%s\" (U+%04X), which code page %u cannot hold\n", subject,
               refusal->character, refusal->code_point, code_page);
      break;
  }
}

}  // namespace quib
