// The POSIX stand-ins must find and open what Windows would.
#include "maker/platform.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/maker_fixture.h"
#include "tests/test_util.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

class PlatformTest : public quib_test::InTempDirTest {
 protected:
  // Every name a search for `pattern` finds, in order, directories with "/".
  static std::string Find(const char* pattern) {
    FindData data;
    FindHandle* search = FindFirst(pattern, &data);
    if (search == nullptr) return "<none>";
    std::string names;
    do {
      names += std::string(data.name) + (data.is_directory ? "/" : "") + " ";
    } while (FindNext(search, &data));
    FindDone(search);
    return names;
  }
};

TEST_F(PlatformTest, SearchMatchesWildcardsWithoutCaseInOneOrder) {
  fs::create_directories("Data/Sub");
  for (const char* name : {"b", "a.TXT", "B c.txt", "_x", "Z", "a"}) {
    quib_test::WriteFile(std::string("Data/") + name, "");
  }
  struct Case {
    const char* pattern;
    const char* found;
  } cases[] = {
      {"data\\*", "./ ../ a a.TXT b B c.txt Sub/ Z _x "},
      {"DATA\\*.*", "./ ../ a a.TXT b B c.txt Sub/ Z _x "},
      {"Data\\*.txt", "a.TXT B c.txt "},
      {"Data\\?", "./ a b Z "},
      {"Data\\*.", "./ ../ a a.TXT b B c.txt Sub/ Z _x "},
      {"Data\\a.", "a "},
      {"Data/s?B", "Sub/ "},
      {"data\\A.txt", "a.TXT "},
      {"Data\\nothing*", "<none>"},
      {"Missing\\*", "<none>"},
      {"Data\\", "<none>"},
      {"data\\sub\\*", "./ ../ "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.pattern), c.found) << c.pattern;
  }
}

TEST_F(PlatformTest, PathsWithBackslashesAndOtherCaseOpen) {
  fs::create_directories("Dir/Inner");
  quib_test::WriteFile("Dir/Inner/File.bin", "bytes");
  FILE* f = OpenInputFile("dir\\INNER\\file.BIN");
  ASSERT_NE(f, nullptr);
  char buf[8] = {0};
  EXPECT_EQ(fread(buf, 1, sizeof(buf), f), 5u);
  fclose(f);
  EXPECT_STREQ(buf, "bytes");

  // A new output file lands in the existing directory, under the given name.
  FILE* out = OpenOutputFile("DIR\\New.exe");
  ASSERT_NE(out, nullptr);
  fclose(out);
  EXPECT_TRUE(fs::exists("Dir/New.exe"));
}

TEST_F(PlatformTest, DirectoriesDoNotOpenAsFiles) {
  fs::create_directories("adir");
  errno = 0;
  EXPECT_EQ(OpenOutputFile("adir"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(OpenScript("adir"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(OpenInputFile("nope"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformTest, ScriptLinesReadAsWindowsTextMode) {
  quib_test::WriteFile("s", std::string("a\r\nb\r\rc\r\nlast\r", 14) + "\x1a" + "gone\n");
  FILE* f = OpenScript("s");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  char buf[4];
  while (ReadScriptLine(buf, sizeof(buf), f) != nullptr) lines.push_back(buf);
  fclose(f);
  // Pieces of at most three characters, as fgets with a four-byte buffer.
  EXPECT_EQ(lines, (std::vector<std::string>{"a\n", "b\r\r", "c\n", "las", "t\r"}));
}

}  // namespace
}  // namespace quib
