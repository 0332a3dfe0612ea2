// The install directory's normalization and drive-letter test.
#include "stub/install_dialog.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "format/quib_format.h"

namespace quib {
namespace {

TEST(NormalizeInstallDirTest, EndsWithExactlyOneBackslashAdded) {
  struct Case {
    std::string field, expected;
  };
  const std::string long258(258, 'd'), long259(259, 'd');
  // Only one trailing separator is dropped before one is added, so a doubled backslash at the end
  // stays doubled. long259 is cut to 258 characters so that the backslash and the zero byte fit in
  // 260; long258 fits uncut.
  const Case cases[] = {
      {"C:/Apps/Demo", "C:\\Apps\\Demo\\"},
      {"C:\\Apps\\Demo\\", "C:\\Apps\\Demo\\"},
      {"C:\\Apps\\Demo/", "C:\\Apps\\Demo\\"},
      {"C:\\Apps\\\\", "C:\\Apps\\\\"},
      {"C:", "C:\\"},
      {"C:Apps", "C:Apps\\"},
      {"", "\\"},
      {"\\", "\\"},
      {"//server/share", "\\\\server\\share\\"},
      {long258, long258 + "\\"},
      {long258 + "\\", long258 + "\\"},
      {long259, long258 + "\\"},
  };
  for (const Case& c : cases) {
    // Eight bytes of 0x7F behind the 260-byte capacity reveal a write past it. The longest field
    // takes exactly 260 bytes with its zero byte, so the copy itself leaves them alone.
    char dir[kPathFieldSize + 8];
    memset(dir, 0x7F, sizeof(dir));
    memcpy(dir, c.field.c_str(), c.field.size() + 1);
    NormalizeInstallDir(dir);
    EXPECT_EQ(std::string(dir), c.expected) << c.field;
    for (size_t i = kPathFieldSize; i < sizeof(dir); ++i) EXPECT_EQ(dir[i], 0x7F) << c.field;
  }
}

TEST(HasDriveLetterTest, WantsAnAsciiLetterAndAColon) {
  struct Case {
    const char* dir;
    int expected;
  };
  // In ASCII '@' and '[' border A to Z, and '`' and '{' border a to z, so a range off by one fails
  // here.
  const Case cases[] = {
      {"C:\\Apps\\", 1}, {"z:\\", 1},       {"C:Apps\\", 1}, {"A:", 1},
      {"", 0},           {"\\", 0},         {"1:\\x\\", 0},  {"\\\\server\\share\\", 0},
      {"Apps\\", 0},     {"\xC4:\\x\\", 0}, {"@:\\", 0},     {"[:\\", 0},
      {"`:\\", 0},       {"{:\\", 0},       {"C\\:", 0},     {":C\\", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HasDriveLetter(c.dir), c.expected) << c.dir;
}

}  // namespace
}  // namespace quib
