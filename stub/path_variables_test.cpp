/*
 * Checks which texts ExpandPathVariables takes for names, what each name becomes and where the
 * output is cut. The fixture gives each test a temporary directory and clears
 * g_install_dir_reference before and after it, because that global outlives a test and steers
 * $INSTDIR, $VISDIR and $DSPDIR. A test points the global at a buffer of its own, may write
 * harbek.ini into the temporary directory, then compares the expanded text and, where it matters,
 * the return value.
 */
#include "stub/path_variables.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/test_util.h"

namespace quib {
namespace {

// Expands `input` into a roomy buffer; `*result` gets the report.
std::string Expand(const std::string& input, int* result = nullptr) {
  char out[1024];
  const int r = ExpandPathVariables(out, sizeof(out), input.c_str());
  if (result != nullptr) *result = r;
  return out;
}

// Asks the same Windows call as AppendValue, so the expected text follows the machine and no path
// is fixed in the tests.
std::string WindowsDir() {
  char buf[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(buf, sizeof(buf));
  return std::string(buf, n);
}

std::string SystemDir() {
  char buf[MAX_PATH];
  const UINT n = GetSystemDirectoryA(buf, sizeof(buf));
  return std::string(buf, n);
}

class PathVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quib_test::MakeTempDir();
    g_install_dir_reference = nullptr;
  }
  // Some tests record the address of a local buffer, which is gone once the test body ends.
  void TearDown() override { g_install_dir_reference = nullptr; }

  // Writes harbek.ini into the temporary directory.
  void WriteIni(const std::string& body) { quib_test::WriteFile(dir_ + "\\harbek.ini", body); }

  std::string dir_;
};

TEST_F(PathVariablesTest, TextWithoutNamesIsCopiedAndReportsNone) {
  // An array, since the reference is a plain char* and a string literal is const.
  static char install_dir[] = "C:\\Apps\\Harbek\\";
  g_install_dir_reference = install_dir;
  // Near misses: wrong case, "$INSTDI" one letter short, an unknown name, and "$" alone or at the
  // end. A "$" that starts no name is copied as one ordinary byte.
  const char* const inputs[] = {"",      "plain\\a.txt", "$instdir\\a", "$TEMP\\a.txt",
                                "cost$", "$ $$",         "$INSTDI",     "$Windir"};
  for (const char* input : inputs) {
    // ExpandPathVariables returns only 0 or 1, so -1 shows a result that was not set.
    int result = -1;
    EXPECT_EQ(Expand(input, &result), input) << input;
    EXPECT_EQ(result, 0) << input;
  }
}

TEST_F(PathVariablesTest, EachNameIsReplacedAndReported) {
  static char install_dir[] = "C:\\Apps\\Harbek\\";
  g_install_dir_reference = install_dir;
  const std::string win = WindowsDir(), sys = SystemDir();
  // AppendValue appends nothing when the system call fails, so with an empty directory here the
  // comparisons could pass without testing anything.
  ASSERT_FALSE(win.empty());
  ASSERT_FALSE(sys.empty());
  struct Case {
    std::string input, expected;
  };
  // The plug-in rows rely on the fallback, the install directory plus "\Plugins", so they need a
  // machine with no harbek.ini in C:\Apps\Harbek. In "$$SYSDIR" the first "$" starts no name and
  // is copied; the second begins the match.
  const Case cases[] = {
      {"$INSTDIR", "C:\\Apps\\Harbek\\"},
      // The install directory's own backslash stays: two in a row.
      {"$INSTDIR\\a.dll", "C:\\Apps\\Harbek\\\\a.dll"},
      {"$INSTDIRX", "C:\\Apps\\Harbek\\X"},
      {"$VISDIR\\a.dll", "C:\\Apps\\Harbek\\\\Plugins\\a.dll"},
      {"$DSPDIR\\b.dll", "C:\\Apps\\Harbek\\\\Plugins\\b.dll"},
      {"$WINDIR\\notepad.exe", win + "\\notepad.exe"},
      {"$SYSDIR", sys},
      {"$$SYSDIR", "$" + sys},
      {"$WINDIR;$SYSDIR", win + ";" + sys},
      {"$SYSDIR\\regsvr32.exe /s $INSTDIR\\x.dll",
       sys + "\\regsvr32.exe /s C:\\Apps\\Harbek\\\\x.dll"},
  };
  for (const Case& c : cases) {
    int result = -1;
    EXPECT_EQ(Expand(c.input, &result), c.expected) << c.input;
    EXPECT_EQ(result, 1) << c.input;
  }
}

TEST_F(PathVariablesTest, BeforeTheReferenceIsRecordedTheInstallDirectoryIsEmpty) {
  EXPECT_EQ(Expand("$INSTDIR\\Sub"), "\\Sub");
  // With an empty install directory the settings file is sought as "\harbek.ini", at the root of
  // the current drive; the fallback appears when none is there.
  EXPECT_EQ(Expand("$VISDIR"), "\\Plugins");
  EXPECT_EQ(Expand("$DSPDIR\\x"), "\\Plugins\\x");
}

TEST_F(PathVariablesTest, TheInstallDirectoryIsReadAfreshAtEveryUse) {
  char install_dir[32] = "C:\\One\\";
  g_install_dir_reference = install_dir;
  EXPECT_EQ(Expand("$INSTDIR"), "C:\\One\\");
  // Changes the buffer in place and leaves the pointer alone, as a choice in the install dialog
  // does. A cached copy of the directory would fail here.
  lstrcpyA(install_dir, "D:\\Two\\");
  EXPECT_EQ(Expand("$INSTDIR"), "D:\\Two\\");
}

TEST_F(PathVariablesTest, HostDirectoriesComeFromTheSettingsFile) {
  WriteIni("[Harbek]\r\nVISDir=D:\\Vis\\\r\nDSPDir=E:\\Dsp\r\n");
  // Without a trailing backslash the file is found at "dir\harbek.ini" ...
  std::string plain = dir_;
  g_install_dir_reference = &plain[0];
  EXPECT_EQ(Expand("$VISDIR\\a.dll"), "D:\\Vis\\a.dll");  // one backslash dropped
  EXPECT_EQ(Expand("$DSPDIR\\b.dll"), "E:\\Dsp\\b.dll");
  // ... and with one, as during the install run, at "dir\\harbek.ini".
  std::string slashed = dir_ + "\\";
  g_install_dir_reference = &slashed[0];
  EXPECT_EQ(Expand("$VISDIR\\a.dll"), "D:\\Vis\\a.dll");
  EXPECT_EQ(Expand("$DSPDIR"), "E:\\Dsp");
}

TEST_F(PathVariablesTest, EmptyOrMissingKeysFallBackToPlugins) {
  std::string slashed = dir_ + "\\";
  g_install_dir_reference = &slashed[0];
  // VISDir is present but empty, and DSPDir stands in a section that is not read. Both lookups
  // yield no characters and take the fallback.
  WriteIni("[Harbek]\r\nVISDir=\r\n[Other]\r\nDSPDir=F:\\Elsewhere\r\n");
  EXPECT_EQ(Expand("$VISDIR"), slashed + "\\Plugins");
  EXPECT_EQ(Expand("$DSPDIR"), slashed + "\\Plugins");
  // Only one trailing backslash goes.
  WriteIni("[Harbek]\r\nVISDir=D:\\Vis\\\\\r\n");
  EXPECT_EQ(Expand("$VISDIR"), "D:\\Vis\\");
}

TEST_F(PathVariablesTest, OutputIsCutAtCapacityLessOneAndNothingPastIt) {
  static char install_dir[] = "C:\\A\\Rather\\Long\\Install\\Directory\\";
  g_install_dir_reference = install_dir;
  WriteIni("[Harbek]\r\nVISDir=D:\\A\\Long\\Plug-in\\Directory\r\n");
  std::string ini_dir = dir_;
  struct Case {
    const char* input;
    size_t cap;
    char* dir;  // install directory reference, null for the default above
    std::string expected;
    int result;
  };
  // With capacity 12, 11 characters remain: "C:\A\Rather". In the last row the cut falls inside
  // the settings lookup, which gets room for 10 bytes and returns the 9 characters of "D:\A\Long";
  // "\x" then finds no room.
  const Case cases[] = {
      {"abcdef", 4, nullptr, "abc", 0},
      {"$INSTDIR\\file.txt", 12, nullptr, "C:\\A\\Rather", 1},
      {"$INSTDIR", 1, nullptr, "", 1},
      // A name past the cut still counts.
      {"0123456789$SYSDIR", 6, nullptr, "01234", 1},
      {"$VISDIR\\x", 10, &ini_dir[0], "D:\\A\\Long", 1},
  };
  for (const Case& c : cases) {
    // Set anew for each row, so a row that uses the settings file does not affect the next.
    g_install_dir_reference = c.dir != nullptr ? c.dir : install_dir;
    char buf[64];
    memset(buf, 0x7F, sizeof(buf));
    const int result = ExpandPathVariables(buf, c.cap, c.input);
    EXPECT_EQ(result, c.result) << c.input;
    EXPECT_EQ(std::string(buf), c.expected) << c.input;
    // Bytes from the capacity onward must still hold the filler.
    for (size_t i = c.cap; i < sizeof(buf); ++i) {
      ASSERT_EQ(buf[i], 0x7F) << c.input << ": byte " << i << " written";
    }
  }
}

}  // namespace
}  // namespace quib
