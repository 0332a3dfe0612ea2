// Where each stored name is extracted to, hostile ones above all: none may
// lead out of the folder or onto a device.
#include "maker/extract_paths.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace quib {
namespace {

TEST(ExtractPathTest, StoredNamesAndWhereTheyGo) {
  struct Case {
    unsigned code_page;
    const char* stored;
    int result;
    const char* path;  // on success; else the part refused
  } cases[] = {
      {1252, "readme.txt", kExtractOk, "readme.txt"},
      {1252, "Plugins\\Vis\\a.dll", kExtractOk, "Plugins/Vis/a.dll"},
      {1252, "$VISDIR\\a.dll", kExtractOk, "$VISDIR/a.dll"},
      {1252, "$INSTDIR\\\\a.dll", kExtractOk, "$INSTDIR/a.dll"},
      {1252, "sub\\$SYSDIR\\x", kExtractOk, "sub/$SYSDIR/x"},
      {1252, "C:\\Windows\\x.dll", kExtractOk, "drive-C/Windows/x.dll"},
      {1252, "e:x.txt", kExtractOk, "drive-E/x.txt"},
      {1252, "\\Temp\\x.txt", kExtractOk, "install-drive/Temp/x.txt"},
      {1252, "/etc/passwd", kExtractOk, "install-drive/etc/passwd"},
      {1252, "\\\\server\\share\\x", kExtractOk, "install-drive/server/share/x"},
      {1252, "a/b\\c", kExtractOk, "a/b/c"},
      {1252, ".\\a\\.\\b", kExtractOk, "a/b"},
      {1252, "a.txt. . ", kExtractOk, "a.txt"},
      {1252, "dir.\\a", kExtractOk, "dir/a"},
      {1252, " lead", kExtractOk, " lead"},
      {1252, "caf\xE9.txt", kExtractOk, "caf\xC3\xA9.txt"},
      {932, "\x83\x5C\x83t\\a.txt", kExtractOk, "\xE3\x82\xBD\xE3\x83\x95/a.txt"},
      {1252, "CONSOLE.txt", kExtractOk, "CONSOLE.txt"},
      {1252, "COM0", kExtractOk, "COM0"},
      {1252, "xNUL", kExtractOk, "xNUL"},
      // Out of the folder.
      {1252, "..\\evil.dll", kExtractParent, ".."},
      {1252, "a\\..\\..\\evil.dll", kExtractParent, ".."},
      {1252, "$INSTDIR\\..\\x", kExtractParent, ".."},
      {1252, "C:..\\x", kExtractParent, ".."},
      {1252, "a/../b", kExtractParent, ".."},
      {1252, "a\\.. \\b", kExtractParent, ".. "},
      {1252, "a\\..\\", kExtractParent, ".."},
      {1252, "...\\x", kExtractEmptyName, "..."},
      {1252, "a\\ \\b", kExtractEmptyName, " "},
      {1252, "a\\. .", kExtractEmptyName, ". ."},
      // What Windows forbids in a name.
      {1252, "JavaScript:alert(1).txt", kExtractForbidden, ":"},
      {1252, "a\\file.txt:stream", kExtractForbidden, ":"},
      {1252, "1:x", kExtractForbidden, ":"},
      {1252, "\xE9:x", kExtractForbidden, ":"},
      {1252, "a*b", kExtractForbidden, "*"},
      {1252, "a?b", kExtractForbidden, "?"},
      {1252, "a<b", kExtractForbidden, "<"},
      {1252, "a>b", kExtractForbidden, ">"},
      {1252, "a\"b", kExtractForbidden, "\""},
      {1252, "a|b", kExtractForbidden, "|"},
      {1252,
       "a\x01"
       "b",
       kExtractForbidden, "\x01"},
      {1252, "a\x1F", kExtractForbidden, "\x1F"},
      // Devices.
      {1252, "NUL", kExtractDevice, "NUL"},
      {1252, "nul.txt", kExtractDevice, "nul.txt"},
      {1252, "sub\\Con", kExtractDevice, "Con"},
      {1252, "AUX.tar.gz", kExtractDevice, "AUX.tar.gz"},
      {1252, "prn. ", kExtractDevice, "prn. "},
      {1252, "COM1", kExtractDevice, "COM1"},
      {1252, "com9.log", kExtractDevice, "com9.log"},
      {1252, "LPT5", kExtractDevice, "LPT5"},
      {1252, "NUL .txt", kExtractDevice, "NUL .txt"},
      {1252, "$DESKTOP\\lpt1\\x", kExtractDevice, "lpt1"},
      // Nothing to write.
      {1252, "", kExtractNoName, ""},
      {1252, "\\", kExtractNoName, ""},
      {1252, "C:", kExtractNoName, ""},
      {1252, "C:\\", kExtractNoName, ""},
      {1252, ".\\.", kExtractNoName, ""},
      // Bytes that are no text of the code page.
      {932, "a\x93", kExtractNotText, ""},
  };
  for (const Case& c : cases) {
    char path[kExtractPathSize];
    char part[kRefusedPartSize];
    const int rc = ExtractPath(c.code_page, c.stored, path, sizeof(path), part, sizeof(part));
    EXPECT_EQ(rc, c.result) << c.stored;
    EXPECT_STREQ(rc == kExtractOk ? path : part, c.path) << c.stored;
    if (rc != kExtractOk) {
      EXPECT_STREQ(path, "") << c.stored;
    }
  }
  // A path that does not fit is refused, never cut.
  char small[8], part[kRefusedPartSize];
  EXPECT_EQ(ExtractPath(1252, "abc\\defgh", small, sizeof(small), part, sizeof(part)),
            kExtractTooLong);
  EXPECT_EQ(ExtractPath(1252, "C:\\abcd", small, sizeof(small), part, sizeof(part)),
            kExtractTooLong);
  EXPECT_EQ(ExtractPath(1252, "abcdefg", small, sizeof(small), part, sizeof(part)), kExtractOk);
}

TEST(ExtractPathTest, DeviceNames) {
  const char* devices[] = {"CON",  "prn",      "Aux",  "nUl",   "COM1",  "com5",
                           "LPT9", "lpt1.txt", "con.", "aux  ", "NUL..", "COM3 .x"};
  for (const char* d : devices) EXPECT_TRUE(IsDeviceName(d, strlen(d))) << d;
  const char* names[] = {"CONS", "CO",   "COM",  "COM0", "COM10", "LPT",
                         "LPTX", "NULL", "xCON", " CON", "CON_x", ""};
  for (const char* n : names) EXPECT_FALSE(IsDeviceName(n, strlen(n))) << n;
}

}  // namespace
}  // namespace quib
