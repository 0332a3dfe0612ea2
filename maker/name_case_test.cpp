// Which stored names Windows holds as one file. The tests run in the locale
// C.UTF-8, whose package code page is 1252 on both platforms.
#include "maker/name_case.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace quib {
namespace {

TEST(NameCaseTest, TheTableIsSortedAndHoldsTheCodePagesLetters) {
  // The look-up halves the table: it must be sorted, without repeats.
  for (int i = 1; i < kCasePairCount; ++i) {
    EXPECT_LT(kCasePairs[i - 1].lower, kCasePairs[i].lower) << i;
  }
  struct Case {
    unsigned code_point, upper;
  } cases[] = {
      {'a', 'A'},       {'z', 'Z'},     {'A', 'A'},
      {'0', '0'},       {'$', '$'},     {0xE4, 0xC4},  // ä Ä, 1252 E4 and C4
      {0xFE, 0xDE},                                    // þ Þ
      {0x161, 0x160},                                  // š Š, 1252 9A and 8A
      {0x153, 0x152},                                  // œ Œ
      {0x17E, 0x17D},                                  // ž Ž
      {0xFF, 0x178},                                   // ÿ Ÿ, 1252 FF and 9F
      {0xF7, 0xF7},                                    // ÷ is no letter
      {0xDF, 0xDF},                                    // ß has no upper case of one character
      {0xB5, 0xB5},                                    // µ: Windows leaves the micro sign
      {0x131, 0x131},                                  // ı: and the dotless i, of 1254
      {0x436, 0x416},                                  // ж Ж, 1251
      {0x3C3, 0x3A3},   {0x3C2, 0x3A3},                // σ and ς both Σ, 1253
      {0x3AC, 0x386},                                  // ά Ά
      {0xFF41, 0xFF21},                                // full-width ａ Ａ, 932
      {0x2170, 0x2160},                                // ⅰ Ⅰ, 932
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCaseOfName(c.code_point), c.upper) << std::hex << c.code_point;
  }
}

// Whether Windows holds stored names `a` and `b` (code page 1252) as one
// file, by their keys.
bool OneFile(const char* a, const char* b) {
  char key_a[kNameKeySize], key_b[kNameKeySize];
  NameCaseKey(a, key_a);
  NameCaseKey(b, key_b);
  return strcmp(key_a, key_b) == 0;
}

TEST(NameCaseTest, KeysAreEqualForNamesWindowsHoldsAsOne) {
  struct Case {
    const char* a;
    const char* b;
    bool one;
  } cases[] = {
      {"Index.html", "index.html", true},
      {"docs\\xt_CONNMARK.h", "DOCS\\xt_connmark.h", true},
      {"\xC4.txt", "\xE4.txt", true},                  // Ä ä
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},  // Š Œ Ž Ÿ, š œ ž ÿ
      {"\xDF", "SS", false},                           // ß
      {"\xDF", "\xDF", true},
      {"a.txt", "a.txt ", false},
      {"a.txt", "b.txt", false},
      {"[", "{", false},
      // A path variable is the installer's folder; the same letters in
      // another case are a folder of that name.
      {"$VISDIR\\a.dll", "$visdir\\a.dll", false},
      {"$VISDIR\\A.DLL", "$VISDIR\\a.dll", true},
      {"x\\$visdir\\a", "X\\$VisDir\\A", true},
      {"$$WINDIR", "$$WINDIR", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OneFile(c.a, c.b), c.one) << c.a << " / " << c.b;
  }
  // The longest stored name keeps every character in its key.
  const std::string longest(kPathFieldSize - 1, '\xE4');
  std::string other = longest;
  other.back() = '\xE5';
  EXPECT_FALSE(OneFile(longest.c_str(), other.c_str()));
  EXPECT_TRUE(OneFile(longest.c_str(), std::string(kPathFieldSize - 1, '\xC4').c_str()));
}

TEST(NameCaseTest, ANameThatDiffersOnlyInCaseFromAnEarlierOneIsFound) {
  StoredNames names;
  memset(&names, 0, sizeof(names));
  int line = 0;
  EXPECT_EQ(RecordStoredName(&names, "docs\\Index.html", 3, &line), nullptr);
  // The same bytes again are the same file, entered twice as ever.
  EXPECT_EQ(RecordStoredName(&names, "docs\\Index.html", 4, &line), nullptr);
  // Enough other names for the table to grow several times.
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    ASSERT_EQ(RecordStoredName(&names, name.c_str(), 5, &line), nullptr) << name;
  }
  const char* earlier = RecordStoredName(&names, "DOCS\\index.html", 9, &line);
  ASSERT_NE(earlier, nullptr);
  EXPECT_STREQ(earlier, "docs\\Index.html");
  EXPECT_EQ(line, 3);
  // The refused name is not recorded: the first one stays the one named.
  earlier = RecordStoredName(&names, "docs\\INDEX.HTML", 10, &line);
  ASSERT_NE(earlier, nullptr);
  EXPECT_STREQ(earlier, "docs\\Index.html");
  earlier = RecordStoredName(&names, "F999.TXT", 11, &line);
  ASSERT_NE(earlier, nullptr);
  EXPECT_STREQ(earlier, "f999.txt");
  EXPECT_EQ(line, 5);
  EXPECT_EQ(names.count, 1001);
  FreeStoredNames(&names);
  EXPECT_EQ(names.count, 0);
  EXPECT_EQ(RecordStoredName(&names, "DOCS\\index.html", 1, &line), nullptr);
  FreeStoredNames(&names);
}

}  // namespace
}  // namespace quib
