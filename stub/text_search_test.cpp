#include "stub/text_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

namespace quib {
namespace {

TEST(FindLastOfTest, FindsTheLastCharacterOfTheSet) {
  struct Case {
    const char* text;
    const char* set;
    int expected;
  };
  const Case cases[] = {
      {"C:\\a\\b.txt", "\\", 4}, {"b.txt", "\\", -1}, {"\\", "\\", 0},  {"\\a", "\\", 0},
      {"a/b\\c/d", "\\/", 5},    {"", "\\", -1},      {"a\\b", "", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLastOf(c.text, c.set, -1), c.expected) << c.text;
  }
  EXPECT_EQ(FindLastOf("", "\\", 42), 42);
  EXPECT_EQ(FindLastOf("abc", "\\", 42), 42);
  EXPECT_EQ(FindLastBackslash("C:\\a\\b.txt"), 4);
  EXPECT_EQ(FindLastBackslash("a/b"), -1);
}

// In code page 932 the second byte of some characters is a backslash
// (0x5C). The build runs this test once more under that code page; in the
// usual run, whose code page has no such characters, it has nothing to do.
TEST(FindLastOfTest, StepsOverSecondBytesOfDoubleByteCharacters) {
  if (GetACP() != 932) {
    if (getenv("QUIB_EXPECT_ACP") != nullptr) FAIL() << "code page " << GetACP() << ", not 932";
    GTEST_SKIP() << "needs the double-byte code page 932";
  }
  // x \ <0x95 0x5C> y: the backslash inside the character does not count.
  EXPECT_EQ(FindLastOf("x\\\x95\x5Cy", "\\", -1), 1);
  EXPECT_EQ(FindLastBackslash("x\\\x95\x5Cy"), 1);
  EXPECT_EQ(FindLastOf("\x95\x5C", "/", -1), -1);
}

}  // namespace
}  // namespace quib
