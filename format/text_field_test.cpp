#include "format/text_field.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace quib {
namespace {

// A buffer of `kRoom` bytes with a guard byte behind the capacity that a
// helper is given, so that a store one past it shows.
const size_t kRoom = 16;
const char kGuard = '#';

struct JoinCase {
  const char* first;
  const char* second;
  // Counts the terminating zero byte: "abc" and "def" in 6 give "abcde", five characters and the
  // zero.
  size_t cap;
  const char* expected;
};

TEST(TextFieldTest, JoinAndAppendCutAtTheCapacityLessOneAndTerminate) {
  const JoinCase cases[] = {
      {"", "", 1, ""},
      {"abc", "", 8, "abc"},
      {"", "abc", 8, "abc"},
      {"abc", "def", 8, "abcdef"},
      {"abc", "def", 7, "abcdef"},
      {"abc", "def", 6, "abcde"},
      {"abc", "def", 4, "abc"},
      {"abc", "def", 3, "ab"},
      {"abc", "def", 1, ""},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "+" + c.second + " in " + std::to_string(c.cap));
    char out[kRoom];
    for (char& ch : out) ch = kGuard;
    EXPECT_EQ(JoinText(out, c.cap, c.first, c.second), strlen(c.expected));
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(out[c.cap], kGuard);

    // The same text appended in two steps onto what is already there.
    for (char& ch : out) ch = kGuard;
    size_t len = 0;
    out[0] = 0;
    AppendText(out, c.cap, &len, c.first);
    AppendText(out, c.cap, &len, c.second);
    EXPECT_EQ(len, strlen(c.expected));
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(out[c.cap], kGuard);

    // By one AppendTexts, an empty text between the two; and the second
    // appended by one behind the first.
    for (char& ch : out) ch = kGuard;
    EXPECT_EQ(AppendTexts(out, c.cap, 0, c.first, "", c.second, nullptr), strlen(c.expected));
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(out[c.cap], kGuard);
    for (char& ch : out) ch = kGuard;
    len = AppendTexts(out, c.cap, 0, c.first, nullptr);
    EXPECT_EQ(AppendTexts(out, c.cap, len, c.second, nullptr), strlen(c.expected));
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(out[c.cap], kGuard);
  }
}

TEST(TextFieldTest, SetFieldZeroesTheFieldBehindTheText) {
  struct Case {
    const char* src;
    size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"", 1, ""}, {"abc", 8, "abc"}, {"abcdefgh", 8, "abcdefg"}, {"ab", 3, "ab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.src) + " in " + std::to_string(c.size));
    char field[kRoom];
    for (char& ch : field) ch = kGuard;
    SetField(field, c.size, c.src);
    // Compared by length, since a C string comparison would stop at the first zero and miss stale
    // guard bytes behind it.
    EXPECT_EQ(std::string(field, c.size),
              std::string(c.expected) + std::string(c.size - strlen(c.expected), '\0'));
    EXPECT_EQ(field[c.size], kGuard);
  }
}

TEST(TextFieldTest, BoundedLengthStopsAtTheZeroByteOrTheBound) {
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(BoundedLength(unterminated, sizeof(unterminated)), 4u);
  EXPECT_EQ(BoundedLength("abc", 8), 3u);
  EXPECT_EQ(BoundedLength("abc", 2), 2u);
  EXPECT_EQ(BoundedLength("", 8), 0u);
}

TEST(TextFieldTest, ZeroBytesClearsExactlyTheGivenBytes) {
  char buf[kRoom];
  for (char& ch : buf) ch = kGuard;
  // Starting at index 1 leaves a guard on both sides: bytes 1 to 5 become zero, 0 and 6 stay.
  ZeroBytes(buf + 1, 5);
  EXPECT_EQ(std::string(buf, 7), std::string("#") + std::string(5, '\0') + "#");
}

}  // namespace
}  // namespace quib
