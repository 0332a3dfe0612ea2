// The text rules of both makers, each on its own platform's conversion
// (iconv on Linux, Win32 under Wine). The build runs these tests with the
// locale C.UTF-8, whose package code page is 1252 on both.
#include "maker/text_encoding.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace quib {
namespace {

// Feeds the bytes one at a time and asks for the verdict only at the end. That last call matters:
// in "\xC3" no byte is wrong by itself, and only the end of the text shows that the character is
// incomplete.
bool IsValid(const std::string& bytes) {
  Utf8Checker check;
  StartUtf8Check(&check);
  // Where char is signed, 0xC3 would otherwise widen to a negative number instead of 195.
  for (char c : bytes) CheckUtf8Byte(&check, (unsigned char)c);
  return CheckedValidUtf8(&check);
}

TEST(Utf8Test, ValidAndInvalidSequences) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},       // the euro sign
      {"\xF0\x9F\x98\x80", true},   // beyond the BMP
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"caf\xE9", false},           // Latin-1
      {"\xC0\xAF", false},          // overlong slash
      {"\xE0\x80\xAF", false},      // overlong again
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xC3", false},              // cut short
      {"\xE2\x82", false},
      {"\x80", false},  // a continuation alone
      {"\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValid(c.bytes), c.valid) << c.bytes;
  // Only the first character is measured, so the "x" after the two bytes of é does not count. 0
  // stands both for a malformed start and for the empty string.
  EXPECT_EQ(Utf8CharacterLength("\xC3\xA9x"), 2u);
  EXPECT_EQ(Utf8CharacterLength("\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(Utf8CharacterLength("\xE9x"), 0u);
  EXPECT_EQ(Utf8CharacterLength(""), 0u);
  // The payload bits are joined: 0x6 << 12, 0x17 << 6 and 0x25 add up to 0x65E5. In the four-byte
  // case below, 0x1F << 12 and 0x18 << 6 add up to 0x1F600.
  EXPECT_EQ(DecodeUtf8Character("\xE6\x97\xA5", 3), 0x65E5u);
  EXPECT_EQ(DecodeUtf8Character("\xF0\x9F\x98\x80", 4), 0x1F600u);
}

// The encoding suffix plays no part: "ar_EG.UTF-8" and "ar_SA" both give 1256. The whole language
// name must match, since "kok_IN" and "jam_JM" begin like Korean and Japanese but fall to 1252.
// The rest of the name can matter too: zh_CN differs from zh_TW, and "@latin" moves Serbian from
// 1251 to 1250.
TEST(CodePageTest, LocalesGiveWindowsCodePages) {
  struct Case {
    const char* locale;
    unsigned code_page;
  } cases[] = {
      {"ru_RU.UTF-8", 1251}, {"ja_JP.UTF-8", 932},  {"el_GR.UTF-8", 1253},
      {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250},       {"hu_HU.utf8", 1250},
      {"tr_TR.UTF-8", 1254}, {"he_IL.UTF-8", 1255}, {"ar_EG.UTF-8", 1256},
      {"ar_SA", 1256},       {"lt_LT.UTF-8", 1257}, {"lv_LV", 1257},
      {"et_EE", 1257},       {"vi_VN", 1258},       {"th_TH.UTF-8", 874},
      {"zh_CN.UTF-8", 936},  {"ko_KR.UTF-8", 949},  {"zh_TW.UTF-8", 950},
      {"zh_HK", 950},        {"uk_UA", 1251},       {"en_US.UTF-8", 1252},
      {"de_DE@euro", 1252},  {"fr_FR", 1252},       {"C", 1252},
      {"C.UTF-8", 1252},     {"POSIX", 1252},       {"", 1252},
      {"ru", 1251},          {"sr_RS", 1251},       {"sr_RS@latin", 1250},
      {"kok_IN", 1252},      {"jam_JM", 1252},
  };
  for (const Case& c : cases) EXPECT_EQ(CodePageOfLocale(c.locale), c.code_page) << c.locale;
}

// The order is QUIB_CODEPAGE, LC_ALL, LC_CTYPE, LANG, with null for a variable that is not set.
// Several rows set a later variable to another language, so a wrong order would give another
// number.
TEST(CodePageTest, TheFirstSetVariableDecides) {
  struct Case {
    const char *quib, *lc_all, *lc_ctype, *lang;
    int result;
    unsigned code_page;
    const char* origin;
  } cases[] = {
      {nullptr, nullptr, nullptr, nullptr, 0, 1252, "no locale is set"},
      {nullptr, nullptr, nullptr, "ru_RU.UTF-8", 0, 1251, "from LANG=ru_RU.UTF-8"},
      {nullptr, nullptr, "el_GR.UTF-8", "ru_RU.UTF-8", 0, 1253, "from LC_CTYPE=el_GR.UTF-8"},
      {nullptr, "ja_JP.UTF-8", "el_GR.UTF-8", "ru_RU", 0, 932, "from LC_ALL=ja_JP.UTF-8"},
      // An empty variable counts as unset.
      {nullptr, "", "", "pl_PL.UTF-8", 0, 1250, "from LANG=pl_PL.UTF-8"},
      {"1251", "ja_JP.UTF-8", nullptr, nullptr, 0, 1251, "from QUIB_CODEPAGE=1251"},
      {"932", nullptr, nullptr, nullptr, 0, 932, "from QUIB_CODEPAGE=932"},
  };
  for (const Case& c : cases) {
    // No row expects 0, so a call that leaves the number unset fails the comparison.
    unsigned number = 0;
    char origin[160];
    EXPECT_EQ(ChoosePackageCodePage(c.quib, c.lc_all, c.lc_ctype, c.lang, &number, origin,
                                    sizeof(origin)),
              c.result);
    EXPECT_EQ(number, c.code_page) << c.origin;
    EXPECT_STREQ(origin, c.origin);
  }
  // QUIB_CODEPAGE is strict where the locale variables are lenient: set but empty, it is an error.
  // 4294968548 is 2^32 + 1252, which would pass as 1252 if the number wrapped to 32 bits. LANG
  // holds a usable locale here, to show that a bad QUIB_CODEPAGE does not fall through to it.
  for (const char* bad : {"", "65001", "1252x", "-1252", "cp1252", "437", "4294968548"}) {
    unsigned number = 0;
    char origin[160];
    EXPECT_EQ(
        ChoosePackageCodePage(bad, nullptr, nullptr, "ru_RU", &number, origin, sizeof(origin)), 1)
        << bad;
    // On failure the origin buffer carries the error text instead; CheckPackageCodePage prints it
    // on Linux.
    EXPECT_EQ(std::string(origin),
              std::string("QUIB_CODEPAGE=") + bad +
                  " is not a code page this maker converts to (874, 932, 936, 949, 950, 1250 "
                  "to 1258)");
  }
}

// The statement and found-name tests further down pass no code page and expect 1252 bytes, so they
// depend on this.
TEST(CodePageTest, TheTestsRunWithCodePage1252) {
  EXPECT_EQ(PackageCodePage(), 1252u) << PackageCodePageOrigin();
  EXPECT_EQ(CheckPackageCodePage(), 0);
}

// Converts and returns the bytes, or "refused <reason> U+XXXX".
std::string Convert(unsigned code_page, const char* utf8, bool is_path = false, size_t cap = 260) {
  char out[300];
  // With the buffer full of 'x', a terminating zero can only come from the call itself.
  memset(out, 'x', sizeof(out));
  TextRefusal refusal;
  if (TextToCodePage(code_page, utf8, is_path, out, cap, &refusal) == 0) return out;
  // A refusal must leave an empty string, not the part converted so far.
  EXPECT_EQ(out[0], 0);
  char shown[64];
  // %04X pads to four digits but does not cut, hence U+00E9 and U+1F600. A refusal that concerns
  // no single character shows U+0000 and an empty character, which leaves a space at the end.
  snprintf(shown, sizeof(shown), "refused %d U+%04X %s", refusal.reason, refusal.code_point,
           refusal.character);
  return shown;
}

TEST(ConversionTest, TextsInEachCodePage) {
  struct Case {
    unsigned code_page;
    const char* utf8;
    const char* expected;
  } cases[] = {
      {1252, "plain ASCII", "plain ASCII"},
      {1252, "Caf\xC3\xA9 Visualizer", "Caf\xE9 Visualizer"},
      {1252, "\xE2\x82\xAC 5", "\x80 5"},
      {1250, "\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xA3\xF3\x64\x9F"},      // Łódź
      {1251, "\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},              // При
      {1253, "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC", "\xC5\xEB\xEB\xDC"},  // Ελλά
      {932, "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"},           // 日本
      {932, "\xEF\xBD\xB1", "\xB1"},                                   // half-width katakana
      {1252, "\xE6\x97\xA5", "refused 2 U+65E5 \xE6\x97\xA5"},
      {1251, "caf\xC3\xA9", "refused 2 U+00E9 \xC3\xA9"},
      // Windows would give "a" by best fit; the makers refuse it.
      {1252, "\xC4\x81", "refused 2 U+0101 \xC4\x81"},
      {1252, "\xF0\x9F\x98\x80", "refused 2 U+1F600 \xF0\x9F\x98\x80"},
      {1252, "caf\xE9", "refused 1 U+0000 "},
      // A double-byte character whose second byte is a backslash is fine in
      // a text, not in a path.
      {932, "\xE8\xA1\xA8", "\x95\x5C"},  // 表
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.code_page, c.utf8), c.expected) << c.utf8;
  // 表 is 95 5C in code page 932, and 5C read as a single byte is a path separator. The same
  // character passes as a plain text in the table above.
  EXPECT_EQ(Convert(932, "\xE8\xA1\xA8.txt", true), "refused 3 U+8868 \xE8\xA1\xA8");
  // A real backslash stays allowed in a path, even right after a double-byte character, because 日
  // ends in FA.
  EXPECT_EQ(Convert(932, "\xE6\x97\xA5\\a.txt", true), "\x93\xFA\\a.txt");
  // The terminating zero must fit too.
  EXPECT_EQ(Convert(1252, "caf\xC3\xA9", false, 5), "caf\xE9");
  // "café" takes five bytes in UTF-8 but four in 1252, so with its zero it needs a capacity of 5.
  // The limit counts converted bytes, not those of the input.
  EXPECT_EQ(Convert(1252, "caf\xC3\xA9", false, 4), "refused 4 U+0000 ");
  EXPECT_EQ(Convert(1252, "abcd", false, 5), "abcd");
}

// Where glibc's tables of the Windows code pages differ from Windows's, the
// makers convert as Windows does: the C1 controls, 0x80 of 932, a letter
// and a combining mark of 1258 kept apart, no precomposed letter in 1258.
TEST(ConversionTest, WindowsMappingsWhereTheCLibraryDiffers) {
  struct Case {
    unsigned code_page;
    const char* utf8;
    const char* bytes;
  } both_ways[] = {
      {1252, "\xC2\x81", "\x81"},
      {1252, "\xC2\x8D", "\x8D"},
      {1252, "\xC2\x8F", "\x8F"},
      {1252, "\xC2\x90", "\x90"},
      {1252, "\xC2\x9D", "\x9D"},
      {1251, "\xC2\x98", "\x98"},
      {1250, "\xC2\x81", "\x81"},
      {1250, "\xC2\x83", "\x83"},
      {1250, "\xC2\x88", "\x88"},
      {1250, "\xC2\x90", "\x90"},
      {1250, "\xC2\x98", "\x98"},
      {932, "\xC2\x80", "\x80"},
      {932, "a\xC2\x80\xE6\x97\xA5", "a\x80\x93\xFA"},
      // A user-defined character of 936, in the Private Use Area.
      {936, "\xEE\x80\x80", "\xAA\xA1"},
      {1258, "A\xCC\x83", "A\xDE"},
  };
  for (const Case& c : both_ways) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)) + " in " +
                 std::to_string(c.code_page));
    EXPECT_EQ(Convert(c.code_page, c.utf8), c.bytes);
    char back[32];
    ASSERT_EQ(CodePageToUtf8(c.code_page, c.bytes, back, sizeof(back)), 0);
    EXPECT_STREQ(back, c.utf8);
  }
  // Ã is no character of 1258 for Windows, which writes it as A and a
  // combining tilde only by best fit.
  EXPECT_EQ(Convert(1258, "\xC3\x83"), "refused 2 U+00C3 \xC3\x83");
  // U+F8F9 is written as 0xAA in 1253, which does not read back.
  EXPECT_EQ(Convert(1253, "\xEF\xA3\xB9"), "\xAA");
  char back[8];
  EXPECT_EQ(CodePageToUtf8(1253, "\xAA", back, sizeof(back)), 1);
}

TEST(ConversionTest, CodePageTextsComeBackAsTheyWereWritten) {
  for (unsigned code_page : {1250u, 1251u, 1252u, 1253u, 932u}) {
    for (const char* utf8 :
         {"Caf\xC3\xA9", "\xD0\x9F\xD1\x80\xD0\xB8", "\xCE\x95\xCE\xBB",
          "\xE6\x97\xA5\xE6\x9C\xAC\\a", "\xC5\x81\xC3\xB3\x64\xC5\xBA", "only ASCII\\"}) {
      char bytes[64], back[64];
      TextRefusal refusal;
      // One list serves all the code pages: a text that this one cannot hold, such as Cyrillic in
      // 1252, is skipped. What does convert has to come back byte for byte.
      if (TextToCodePage(code_page, utf8, false, bytes, sizeof(bytes), &refusal) != 0) continue;
      // An assertion that stops the test, because `back` may hold nothing readable after a
      // failure.
      ASSERT_EQ(CodePageToUtf8(code_page, bytes, back, sizeof(back)), 0) << code_page << utf8;
      EXPECT_STREQ(back, utf8) << code_page;
    }
  }
  char out[8];
  EXPECT_EQ(CodePageToUtf8(1252, "abc", out, sizeof(out)), 0);
  EXPECT_STREQ(out, "abc");
  // Eight characters and the zero need nine bytes, one more than `out` has.
  EXPECT_EQ(CodePageToUtf8(1252, "abcdefgh", out, sizeof(out)), 1);
  // Four bytes go in, but each é becomes two in UTF-8, so the eight bytes fill `out` and leave no
  // room for the zero.
  EXPECT_EQ(CodePageToUtf8(1252, "\xE9\xE9\xE9\xE9", out, sizeof(out)), 1);
}

TEST(CodePageCharacterTest, DoubleByteCharactersAreCutWhole) {
  // The lead bytes, at the edges of their ranges.
  struct Lead {
    unsigned code_page;
    unsigned char byte;
    bool lead;
  } leads[] = {
      {932, 0x80, false}, {932, 0x81, true}, {932, 0x9F, true},   {932, 0xA0, false},
      {932, 0xDF, false}, {932, 0xE0, true}, {932, 0xFC, true},   {932, 0xFD, false},
      {936, 0x80, false}, {936, 0x81, true}, {936, 0xFE, true},   {936, 0xFF, false},
      {949, 0x81, true},  {950, 0xFE, true}, {1252, 0x81, false}, {1251, 0xE0, false},
      {874, 0xA1, false},
  };
  for (const Lead& l : leads) {
    EXPECT_EQ(IsLeadByte(l.code_page, l.byte), l.lead) << l.code_page << " " << (int)l.byte;
  }
  // 日本 in 932 is 93 FA 96 7B, and a half-width katakana is one byte.
  const char* text = "a\x93\xFA\x96\x7B\xB1";
  struct Cut {
    unsigned code_page;
    size_t max, length;
  } cuts[] = {
      {932, 0, 0}, {932, 1, 1}, {932, 2, 1}, {932, 3, 3},  {932, 4, 3},
      {932, 5, 5}, {932, 6, 6}, {932, 9, 6}, {1252, 2, 2}, {1252, 4, 4},
  };
  for (const Cut& c : cuts) {
    EXPECT_EQ(WholeCharactersLength(c.code_page, text, c.max), c.length)
        << c.code_page << " " << c.max;
  }
  // A lead byte at the end of a text is a character of its own.
  EXPECT_EQ(CodePageCharacterLength(932, "\x93"), 1u);
  EXPECT_EQ(CodePageCharacterLength(932, "\x93\xFA"), 2u);
  EXPECT_EQ(CodePageCharacterLength(932, ""), 0u);
  EXPECT_EQ(WholeCharactersLength(932, "ab\x93", 3), 3u);

  // The tests' package code page is 1252, whose characters are all bytes.
  char field[5];
  memset(field, 'x', sizeof(field));
  SetFieldByCharacters(field, sizeof(field), "\x93\xFA\x96\x7B\xB1");
  EXPECT_EQ(std::string(field, sizeof(field)), std::string("\x93\xFA\x96\x7B\0", 5));
  SetFieldByCharacters(field, sizeof(field), "ab");
  EXPECT_EQ(std::string(field, sizeof(field)), std::string("ab\0\0\0", 5));
}

// Writes `bytes` to a stream, decides, and returns what follows the
// stream's position then.
std::string Take(const std::string& bytes, int* is_utf8) {
  FILE* f = tmpfile();
  EXPECT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  ScriptEncoding encoding;
  // The stream is handed over as the write left it, positioned at its end. The expected rests
  // therefore also show that the call repositions it: to the start without a mark, behind the
  // three mark bytes with one.
  TakeScriptEncoding(f, &encoding);
  *is_utf8 = encoding.is_utf8;
  std::string rest;
  // An int, so that the byte 0xFF stays distinct from EOF.
  int c;
  while ((c = getc(f)) != EOF) rest += (char)c;
  fclose(f);
  return rest;
}

// A mark decides alone, whatever follows it. Without one, the whole script must be valid and hold
// at least one character beyond ASCII; a single bad byte at the end turns the answer to 0. Part of
// a mark is ordinary content and stays in the stream.
TEST(ScriptEncodingTest, MarkOrValidUtf8WithMoreThanAscii) {
  struct Case {
    std::string bytes;
    int is_utf8;
    std::string rest;
  } cases[] = {
      {"Name A\n", 0, "Name A\n"},
      {"\xEF\xBB\xBFName A\n", 1, "Name A\n"},
      {"\xEF\xBB\xBF", 1, ""},
      {"Name Caf\xC3\xA9\n", 1, "Name Caf\xC3\xA9\n"},
      {"Name Caf\xE9\n", 0, "Name Caf\xE9\n"},
      // Valid until the end, where a character is cut short.
      {"Name Caf\xC3\xA9\n\xC3", 0, "Name Caf\xC3\xA9\n\xC3"},
      // With the mark, bytes that are not UTF-8 are refused line by line.
      {"\xEF\xBB\xBFName Caf\xE9\n", 1, "Name Caf\xE9\n"},
      {"", 0, ""},
      {"\xEF\xBB", 0, "\xEF\xBB"},
  };
  for (const Case& c : cases) {
    // Neither answer, so a result that was never set shows up.
    int is_utf8 = -1;
    EXPECT_EQ(Take(c.bytes, &is_utf8), c.rest) << c.bytes;
    EXPECT_EQ(is_utf8, c.is_utf8) << c.bytes;
  }
}

// Converts the argument `argument` of line 7, a path when `is_path`, and
// returns the result, or the message of the refusal.
std::string Statement(int is_utf8, bool is_path, const char* argument) {
  ScriptEncoding encoding = {is_utf8};
  char line[64];
  snprintf(line, sizeof(line), "%s", argument);
  TextRefusal refusal;
  if (ConvertStatementArgument(&encoding, is_path, line, sizeof(line), &refusal) != 0) {
    char message[256];
    FormatTextRefusal(&refusal, nullptr, 7, message, sizeof(message));
    return message;
  }
  return line;
}

TEST(ScriptEncodingTest, ArgumentsOfUtf8ScriptsAreConverted) {
  EXPECT_EQ(Statement(1, false, "Caf\xC3\xA9"), "Caf\xE9");
  EXPECT_EQ(Statement(0, false, "Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(Statement(1, true, "d\\*.txt"), "d\\*.txt");
  EXPECT_EQ(Statement(1, false, "\xE6\x97\xA5.exe"),
            "Line 7 holds \"\xE6\x97\xA5\" (U+65E5), which code page 1252 cannot hold\n");
  EXPECT_EQ(Statement(1, false, "\xEF\xBB\xBF"),
            "Line 7 holds \"\xEF\xBB\xBF\" (U+FEFF), which code page 1252 cannot hold\n");
  EXPECT_EQ(Statement(1, false, "x\xE9"), "Line 7 is not UTF-8\n");
}

// Each reason, about a line and about a found name, in one function.
TEST(TextRefusalTest, EachReasonIsToldOfALineAndOfAFoundName) {
  struct Case {
    int reason;
    const char* line;
    const char* found;
  } cases[] = {
      {kTextNotInCodePage,
       "Line 7 holds \"\xE6\x97\xA5\" (U+65E5), which code page 1252 cannot hold\n",
       "AddFile: \"caf\\xE9\xE6\x97\xA5\" holds \"\xE6\x97\xA5\" (U+65E5), which code page 1252 "
       "cannot hold\n"},
      {kTextSplitsAtBackslash,
       "Line 7 holds \"\xE6\x97\xA5\" (U+65E5), whose bytes in code page 1252 hold a backslash\n",
       "AddFile: \"caf\\xE9\xE6\x97\xA5\" holds \"\xE6\x97\xA5\" (U+65E5), whose bytes in code "
       "page 1252 hold a backslash\n"},
      {kTextNotUtf8, "Line 7 is not UTF-8\n",
       "AddFile: the name \"caf\\xE9\xE6\x97\xA5\" is not UTF-8\n"},
      {kTextNoConverter, "Line 7: this maker cannot convert text to code page 1252\n",
       "AddFile: this maker cannot convert \"caf\\xE9\xE6\x97\xA5\" to code page 1252\n"},
      {kTextTooLong, "Line 7 is too long\n",
       "AddFile: the name \"caf\\xE9\xE6\x97\xA5\" is too long\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TextRefusal refusal = {c.reason, 0x65E5, "\xE6\x97\xA5"};
    char message[512];
    FormatTextRefusal(&refusal, nullptr, 7, message, sizeof(message));
    EXPECT_STREQ(message, c.line);
    FormatTextRefusal(&refusal, "caf\xE9\xE6\x97\xA5", 7, message, sizeof(message));
    EXPECT_STREQ(message, c.found);
  }
}

TEST(FoundNameTest, NamesAreConvertedOrRefusedByName) {
  char name[260];
  TextRefusal refusal;
  EXPECT_EQ(FoundNameToCodePage("plain.txt", name, sizeof(name), &refusal), 0);
  EXPECT_STREQ(name, "plain.txt");
  EXPECT_EQ(FoundNameToCodePage("caf\xC3\xA9.txt", name, sizeof(name), &refusal), 0);
  EXPECT_STREQ(name, "caf\xE9.txt");

  char message[512];
  ASSERT_EQ(FoundNameToCodePage("\xE6\x97\xA5.txt", name, sizeof(name), &refusal), 1);
  EXPECT_STREQ(name, "\xE6\x97\xA5.txt");
  FormatTextRefusal(&refusal, "\xE6\x97\xA5.txt", 0, message, sizeof(message));
  EXPECT_STREQ(message,
               "AddFile: \"\xE6\x97\xA5.txt\" holds \"\xE6\x97\xA5\" (U+65E5), which code page "
               "1252 cannot hold\n");

  ASSERT_EQ(FoundNameToCodePage("caf\xE9.txt", name, sizeof(name), &refusal), 1);
  FormatTextRefusal(&refusal, "caf\xE9.txt", 0, message, sizeof(message));
  EXPECT_STREQ(message, "AddFile: the name \"caf\\xE9.txt\" is not UTF-8\n");

  std::string long_name(300, 'a');
  ASSERT_EQ(FoundNameToCodePage(long_name.c_str(), name, sizeof(name), &refusal), 1);
  EXPECT_EQ(refusal.reason, kTextTooLong);
  EXPECT_EQ(std::string(name), long_name.substr(0, 259));
}

}  // namespace
}  // namespace quib
