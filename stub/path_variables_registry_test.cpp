// $PROGRAMFILES and $DESKTOP from the registry of the Wine prefix. Each
// test puts back the values it changed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "stub/path_variables.h"
#include "tests/registry_value.h"

namespace quib {
namespace {

using quib_test::SavedValue;
using quib_test::Sz;

// Also expects a match, so it suits only inputs with at least one "$" name. The longest result
// here, 259 + 6 characters, fits the buffer.
std::string Expand(const char* input) {
  char out[1024];
  EXPECT_EQ(ExpandPathVariables(out, sizeof(out), input), 1) << input;
  return out;
}

TEST(PathVariablesRegistryTest, ProgramFilesIsTheRegistryValueOrTheDefault) {
  SavedValue saved(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                   "ProgramFilesDir");
  struct Case {
    const char* what;
    DWORD type;
    std::string data;  // empty: value deleted
    std::string expected;
  };
  // A path field has 260 bytes. 259 characters and the zero byte just fill it; 260 characters
  // without a zero byte fill it too, but then the last byte is not zero and ReadRegistryText
  // refuses the value.
  const std::string longest(259, 'p'), too_long(260, 'p');
  const Case cases[] = {
      {"REG_SZ, inserted as read", REG_SZ, Sz("D:\\Apps\\"), "D:\\Apps\\\\Tools"},
      {"REG_SZ with blanks and quotes", REG_SZ, Sz(" \"E:\\P F\""), " \"E:\\P F\"\\Tools"},
      {"REG_EXPAND_SZ is not taken", REG_EXPAND_SZ, Sz("D:\\Apps"), "C:\\Program Files\\Tools"},
      {"missing value", 0, "", "C:\\Program Files\\Tools"},
      {"259 characters fit", REG_SZ, Sz(longest), longest + "\\Tools"},
      {"260 characters do not", REG_SZ, Sz(too_long), "C:\\Program Files\\Tools"},
      {"260 characters stored without a zero byte", REG_SZ, too_long, "C:\\Program Files\\Tools"},
  };
  for (const Case& c : cases) {
    if (c.data.empty()) {
      saved.Delete();
    } else {
      saved.Set(c.type, c.data);
    }
    // The value goes in untrimmed: "D:\Apps\" followed by "\Tools" leaves two backslashes in a
    // row.
    EXPECT_EQ(Expand("$PROGRAMFILES\\Tools"), c.expected) << c.what;
  }
}

TEST(PathVariablesRegistryTest, DesktopIsTheShellFolderOrTheRootOfC) {
  SavedValue saved(HKEY_CURRENT_USER,
                   "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                   "Desktop");
  saved.Set(REG_SZ, Sz("E:\\Desk"));
  EXPECT_EQ(Expand("$DESKTOP\\a.lnk"), "E:\\Desk\\a.lnk");
  // The same text under another type is refused, so the fallback "C:\" comes out although the
  // value exists.
  saved.Set(REG_EXPAND_SZ, Sz("E:\\Desk"));
  EXPECT_EQ(Expand("$DESKTOP"), "C:\\");
  saved.Delete();
  EXPECT_EQ(Expand("$DESKTOP"), "C:\\");
  // Names match as prefixes and need no separator after them: "a.lnk" follows the fallback's own
  // backslash directly.
  EXPECT_EQ(Expand("$DESKTOPa.lnk"), "C:\\a.lnk");
}

TEST(PathVariablesRegistryTest, RegistryValuesAreCutAtTheOutputsCapacity) {
  SavedValue saved(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                   "ProgramFilesDir");
  saved.Set(REG_SZ, Sz("D:\\Program Files"));
  // Twice the capacity passed below, so that the filler in the upper eight bytes shows a write
  // past the limit.
  char out[16];
  memset(out, 0x7F, sizeof(out));
  EXPECT_EQ(ExpandPathVariables(out, 8, "$PROGRAMFILES\\x"), 1);
  // Seven characters and the zero byte use up the capacity of 8; the rest of the value and "\x"
  // are dropped.
  EXPECT_STREQ(out, "D:\\Prog");
  for (size_t i = 8; i < sizeof(out); ++i) EXPECT_EQ(out[i], 0x7F) << i;
}

}  // namespace
}  // namespace quib
