// The text of a QUIBfile is single bytes of one Windows ANSI code page, the
// package code page, which the installer reads in the end user's ANSI code
// page. Authors write UTF-8, and file systems give names in UTF-8 (Linux)
// or UTF-16 (Windows). These are the rules by which both makers turn what
// they read into the package code page, so that both give the same bytes;
// the conversion itself is the platform's (iconv, or Win32), in
// text_encoding_posix.cpp and text_encoding_win32.cpp.
//
// The conversions keep state of the process (the code page, a converter);
// they are called on the script reader's thread only.
#ifndef QUIB_MAKER_TEXT_ENCODING_H_
#define QUIB_MAKER_TEXT_ENCODING_H_

#include <stddef.h>
#include <stdio.h>

namespace quib {

// ---------------------------------------------------------------------------
// UTF-8.

// Bytes of the UTF-8 byte-order mark that may open a script.
const char kUtf8Bom[] = "\xEF\xBB\xBF";
const size_t kUtf8BomLength = 3;

// Checks UTF-8 a byte at a time, for text that arrives in pieces.
struct Utf8Checker {
  int pending;        // continuation bytes still expected
  unsigned char low;  // range of the next continuation byte
  unsigned char high;
  int invalid;      // a byte broke the rules; stays set
  int above_ascii;  // a byte above 127 was seen
};

// Starts a check.
void StartUtf8Check(Utf8Checker* check);

// Takes the next byte: sequences of 2 to 4 bytes, none overlong, no
// surrogates, nothing above U+10FFFF.
void CheckUtf8Byte(Utf8Checker* check, unsigned char byte);

// Whether everything taken was valid UTF-8 and ended with a whole
// character.
bool CheckedValidUtf8(const Utf8Checker* check);

// Length of the valid UTF-8 character that starts at `text` (1 to 4), or 0
// when no valid character starts there (the zero byte included).
size_t Utf8CharacterLength(const char* text);

// The code point of a valid UTF-8 character of `length` bytes.
unsigned DecodeUtf8Character(const char* text, size_t length);

// Whether `text` holds a byte above 127: a text that is the same in UTF-8
// and in every ANSI code page when it holds none.
bool HasNonAscii(const char* text);

// ---------------------------------------------------------------------------
// The package code page.

// Code page of a Unix locale name (language[_TERRITORY][.codeset][@modifier])
// as Wine picks the Windows ANSI code page from it: ru_RU gives 1251, ja_JP
// 932, el_GR 1253 and so on; C, POSIX, an empty name and a language Windows
// gives no code page of its own give 1252.
unsigned CodePageOfLocale(const char* locale);

// Whether `number` is one of the ANSI code pages that the makers convert to:
// 874, 932, 936, 949, 950 and 1250 to 1258.
bool IsKnownCodePage(unsigned number);

// Works out the Linux maker's package code page from the values of the
// environment (each null when unset): QUIB_CODEPAGE when set, a code page
// number; otherwise the locale of LC_ALL, LC_CTYPE or LANG, the first that
// is set and not empty. Puts in `origin` (capacity `cap`) where the number
// came from, for the notice ("from LANG=ru_RU.UTF-8"). Returns 0; or 1 when
// QUIB_CODEPAGE holds no known code page, with `origin` saying so.
int ChoosePackageCodePage(const char* quib_codepage, const char* lc_all, const char* lc_ctype,
                          const char* lang, unsigned* number, char* origin, size_t cap);

// The package code page of this run (platform: the system's ANSI code page
// on Windows, ChoosePackageCodePage on Linux), worked out on first use.
unsigned PackageCodePage();

// Where PackageCodePage came from, as the notice names it.
const char* PackageCodePageOrigin();

// Checks the package code page before a run. Returns 0; or 1 after
// printing on standard error why it cannot be used.
int CheckPackageCodePage();

// Whether `byte` is the first of the two bytes of a character in code page
// `code_page`, as Windows's IsDBCSLeadByteEx has it: 0x81 to 0x9F and 0xE0
// to 0xFC in 932, 0x81 to 0xFE in 936, 949 and 950; no byte of a
// single-byte code page.
bool IsLeadByte(unsigned code_page, unsigned char byte);

// Bytes of the character of code page `code_page` that starts at `text`: 2
// for a lead byte followed by another byte than the terminating zero, else
// 1; 0 at the end of the text.
size_t CodePageCharacterLength(unsigned code_page, const char* text);

// Length of the longest start of `text` that holds at most `max` bytes and
// ends with a whole character of code page `code_page`.
size_t WholeCharactersLength(unsigned code_page, const char* text, size_t max);

// Stores `text`, a text of the package code page, in the field of `size`
// bytes (at least 1) as SetField (format/text_field.h) does, but cut at the
// last whole character that fits with the terminating zero, so that no lead
// byte is left without its second byte.
void SetFieldByCharacters(char* field, size_t size, const char* text);

// ---------------------------------------------------------------------------
// Conversion.

// Converts the one UTF-8 character of `length` bytes at `utf8` to code page
// `code_page` into `out` (capacity `cap`). Only a character that comes back
// unchanged from the code page is taken: no best-fit look-alikes.
// Returns the bytes written; 0 when the code page cannot hold the
// character; -1 when there is no converter for the code page. (Platform.)
int EncodeCharacter(unsigned code_page, const char* utf8, size_t length, char* out, size_t cap);

// Why a text could not be converted.
enum TextRefusalReason {
  kTextConverted = 0,
  kTextNotUtf8,            // not valid UTF-8
  kTextNotInCodePage,      // a character the code page cannot hold
  kTextSplitsAtBackslash,  // a character whose bytes hold a backslash
  kTextTooLong,            // more than the capacity
  kTextNoConverter,        // the platform cannot convert to the code page
};

// What stopped a conversion: why, and at which character.
struct TextRefusal {
  int reason;           // a TextRefusalReason
  unsigned code_point;  // the character, for kTextNotInCodePage and kTextSplitsAtBackslash
  char character[5];    // the same character in UTF-8
};

// Converts the UTF-8 text `utf8` to code page `code_page` into `out`
// (capacity `cap`). When `is_path`, a character whose code-page bytes
// hold a backslash (one of a double-byte code page's second bytes) is
// refused: the makers and the installer would take it for a separator.
// Returns 0; or 1 with `refusal` filled, `out` then holding no text.
int TextToCodePage(unsigned code_page, const char* utf8, bool is_path, char* out, size_t cap,
                   TextRefusal* refusal);

// Converts the text of a code page back to UTF-8, `out` of capacity `cap`:
// for the Linux maker's file system, which names its files in UTF-8. A
// text of ASCII bytes is copied as it is. Returns 0, or 1 when a byte is
// not one of the code page's characters or the result does not fit.
// (Platform.)
int CodePageToUtf8(unsigned code_page, const char* text, char* out, size_t cap);

// Writes the notice that text is converted to the package code page, on
// standard error, the first time it is called in a run: behind what
// standard output holds, after the hook that SetConversionNoticeHook set.
void AnnounceConversion();

// Sets what AnnounceConversion does before its notice: calls `before` with
// `argument`, so that the script reader can first put out the messages of
// the files it still compresses, and the notice stands in a log of both
// streams where the first conversion happened. A null `before` sets none.
void SetConversionNoticeHook(void (*before)(void* argument), void* argument);

// ---------------------------------------------------------------------------
// Scripts.

// How the texts of one script are taken.
struct ScriptEncoding {
  int is_utf8;  // 1: UTF-8, converted to the package code page; 0: bytes of it
};

// Looks at the whole of `script` from its start, and decides: a script that
// starts with the UTF-8 byte-order mark is UTF-8, so is one that is valid
// UTF-8 and holds a byte above 127; any other is bytes of the package code
// page. Leaves the stream at the start, behind the mark when there is one.
// A stream that cannot be positioned is taken as code-page bytes, unread.
void TakeScriptEncoding(FILE* script, ScriptEncoding* encoding);

// Converts the argument of a statement of a UTF-8 script in place to the
// package code page (`capacity` bytes at `argument`); nothing is done for a
// script of code-page bytes. The argument is a path when `is_path` (see
// TextToCodePage). Returns 0; or 1 with `refusal` filled.
int ConvertStatementArgument(const ScriptEncoding* encoding, bool is_path, char* argument,
                             size_t capacity, TextRefusal* refusal);

// Fills `name` (capacity `cap`) with the code-page form of the UTF-8 name
// `utf8_name` that a file search found. Returns 0; or 1 with `refusal`
// filled, `name` then holding `utf8_name` as far as it fits, so that the
// refused entry still sorts in the same place on every platform.
int FoundNameToCodePage(const char* utf8_name, char* name, size_t cap, TextRefusal* refusal);

// Room for a name shown in a refusal: a found name with each byte that is
// not UTF-8 written as \xNN, cut where it does not fit.
const size_t kShownNameSize = 1024;

// Writes the message of `refusal`, the refusal of a conversion to the
// package code page, into `message` (capacity `cap`): about the argument
// of the script's line `line_number` ("Line 7 holds ..."), or, when
// `found_name` is not null, about that name as a search found it (bytes
// that are not UTF-8 shown as \xNN), as AddFile's message ("AddFile:
// \"caf\xE9.txt\" ..."). It names the character that the code page cannot
// hold.
void FormatTextRefusal(const TextRefusal* refusal, const char* found_name, int line_number,
                       char* message, size_t cap);

}  // namespace quib

#endif  // QUIB_MAKER_TEXT_ENCODING_H_
