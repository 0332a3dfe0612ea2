// The texts of a package read back: read in a code page with the
// platform's conversion, and shown with their escapes.
#include "maker/package_text.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/memory_stream.h"
#include "tests/test_util.h"

namespace quib {
namespace {

// What PrintPackageText writes of `text` in `style`.
std::string Printed(unsigned code_page, const char* text, int style,
                    unsigned* unconverted = nullptr) {
  quib_test::StreamBytes* held = nullptr;
  FILE* f = quib_test::OpenBytesToWrite(&held);
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return "<no stream>";
  const unsigned n = PrintPackageText(f, code_page, text, strlen(text), style);
  if (unconverted != nullptr) *unconverted = n;
  fclose(f);
  const std::string printed = quib_test::WrittenBytes(held);
  quib_test::FreeStreamBytes(held);
  return printed;
}

TEST(PackageTextTest, CharactersOfACodePage) {
  struct Case {
    unsigned code_page;
    const char* text;
    size_t taken;
    const char* utf8;  // "" when it is no character
  } cases[] = {
      {1252, "a", 1, "a"},
      {1252, "\xE9", 1, "\xC3\xA9"},
      {1252, "\x80", 1, "\xE2\x82\xAC"},  // the euro sign
      {1251, "\xE9", 1, "\xD0\xB9"},
      {932, "\x93\xFA", 2, "\xE6\x97\xA5"},
      {932, "\x83\x5C", 2, "\xE3\x82\xBD"},  // a trail byte that is a backslash
      {932, "\xB1", 1, "\xEF\xBD\xB1"},      // a half-width katakana
      {932, "\x93", 1, ""},                  // a lead byte alone
      {932, "\x93 ", 1, ""},                 // ... and one that no trail byte follows
      {936, "\xC4\xE3", 2, "\xE4\xBD\xA0"},
  };
  for (const Case& c : cases) {
    char utf8[kCharacterSize];
    size_t length = 99;
    EXPECT_EQ(DecodePackageCharacter(c.code_page, c.text, strlen(c.text), utf8, &length), c.taken)
        << c.code_page << " " << c.text;
    EXPECT_EQ(length, strlen(c.utf8));
    EXPECT_STREQ(utf8, c.utf8);
  }
}

TEST(PackageTextTest, EscapesOfEachStyle) {
  struct Case {
    unsigned code_page;
    const char* text;
    const char* plain;
    const char* json;
    unsigned unconverted;
  } cases[] = {
      {1252, "Caf\xE9 \"Z\" C:\\x", "Caf\xC3\xA9 \"Z\" C:\\x", "Caf\xC3\xA9 \\\"Z\\\" C:\\\\x", 0},
      {1252,
       "a\x07"
       "b\x1B[31m",
       "a\\x07b\\x1B[31m", "a\\u0007b\\u001b[31m", 0},
      {1252, "\x7F|\t", "\\x7F|\\x09", "\\u007f|\\u0009", 0},
      {932, "\x93\xFA\x96{\x93", "\xE6\x97\xA5\xE6\x9C\xAC\\x93", "\xE6\x97\xA5\xE6\x9C\xAC\\ufffd",
       1},
      // A left-to-right mark, which could turn a name around.
      {1255,
       "a\xFD"
       "b",
       "a\\u200Eb", "a\\u200eb", 0},
  };
  for (const Case& c : cases) {
    unsigned unconverted = 99;
    EXPECT_EQ(Printed(c.code_page, c.text, kTextPlain, &unconverted), c.plain);
    EXPECT_EQ(unconverted, c.unconverted);
    EXPECT_EQ(Printed(c.code_page, c.text, kTextJson), c.json);
  }
  // A byte that 1252 leaves without a character, shown alike wherever the
  // platform puts a control character in its place.
  EXPECT_EQ(Printed(1252, "\x81", kTextPlain), "\\x81");
  char out[16];
  EXPECT_EQ(PackageTextToUtf8(932, "\x93\xFA", out, sizeof(out)), 0);
  EXPECT_STREQ(out, "\xE6\x97\xA5");
  EXPECT_EQ(PackageTextToUtf8(932, "\x93\xFA\x93", out, sizeof(out)), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(PackageTextToUtf8(1252, "\xE9\xE9\xE9", out, 6), 1);
}

}  // namespace
}  // namespace quib
