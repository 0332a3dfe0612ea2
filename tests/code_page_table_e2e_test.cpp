// Both makers on every character of every code page they convert to. First
// their conversions alone: tests/code_page_table.cpp prints the table of
// each, the Linux maker's (iconv with Windows's mappings where glibc's
// differ) and the Windows maker's (Win32, under Wine), and the two must be
// the same line for line. Then the makers themselves, in the locale of each
// code page that the system has: every character that the code page holds,
// in Text lines of a UTF-8 script, in the names of files that a wildcard
// finds, and in the names of files that a script of the code page's own
// bytes names; both makers must print and store the same bytes, the bytes
// of the table.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/both_makers.h"
#include "tests/package_reader.h"
#include "tests/scoped_env.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib_test::BothMakersTest;
using quib_test::kWine;
using quib_test::LinuxMakerArgs;
using quib_test::RunIn;
using quib_test::RunResult;
using quib_test::ScopedEnv;
using quib_test::WindowsMakerArgs;
using quib_test::WriteFile;

// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// The table that the maker of one platform prints for `code_page`.
RunResult Table(const std::string& dir, bool windows, unsigned code_page) {
  const std::string number = std::to_string(code_page);
  return windows ? RunIn(dir, {kWine, QUIB_WINDOWS_TABLE, number})
                 : RunIn(dir, {QUIB_LINUX_TABLE, number});
}

// The code pages that the makers convert to.
const unsigned kCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                               1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Lines that a code page's table must hold: where glibc's tables differ from
// Windows's (the C1 controls, 0x80 of 932 and 949, the user-defined
// characters, a character that Windows writes with its other code, a
// letter with a combining mark that 1258 keeps apart), and an ordinary
// character or two.
struct Expected {
  unsigned code_page;
  const char* line;
};
const Expected kExpectedLines[] = {
    {1252, "U+0081 81"},  {1252, "U+008D 8D"},  {1252, "U+008F 8F"},  {1252, "U+0090 90"},
    {1252, "U+009D 9D"},  {1252, "81 U+0081"},  {1252, "9D U+009D"},  {1252, "U+20AC 80"},
    {1252, "E9 U+00E9"},  {1251, "U+0098 98"},  {1251, "98 U+0098"},  {1251, "U+0416 C6"},
    {1250, "U+0081 81"},  {1250, "U+0083 83"},  {1250, "U+0088 88"},  {1250, "U+0090 90"},
    {1250, "U+0098 98"},  {1250, "U+0141 A3"},  {932, "U+0080 80"},   {932, "80 U+0080"},
    {932, "U+65E5 93FA"}, {932, "8140 U+3000"}, {932, "F040 U+E000"}, {932, "U+FF71 B1"},
    {932, "81 -"},        {932, "817F -"},      {936, "AAA1 U+E000"}, {949, "80 U+0080"},
    {950, "U+2550 F9F9"}, {950, "A2A4 U+2550"}, {1253, "U+0081 81"},  {1254, "U+0081 81"},
    {1255, "CA U+05BA"},  {1257, "U+009F 9F"},  {1258, "U+0081 81"},  {874, "U+0081 81"},
    {1256, "U+06AF 90"},
};

// Lines that a code page's table must not hold: what Windows refuses, such
// as a precomposed letter of 1258, which glibc writes as a letter and a
// combining mark.
const Expected kRefusedLines[] = {
    {1258, "U+00C3 41DE"},
    {1255, "U+FB1D E9C4"},
    {950, "U+2550 A2A4"},
};

class CodePageTableTest : public testing::TestWithParam<unsigned> {};

TEST_P(CodePageTableTest, BothMakersConvertEveryCharacterAlike) {
  const unsigned code_page = GetParam();
  const std::string dir = quib_test::MakeTempDir();
  const RunResult on_linux = Table(dir, false, code_page);
  const RunResult on_windows = Table(dir, true, code_page);
  ASSERT_EQ(on_linux.exit_code, 0) << on_linux.err;
  ASSERT_EQ(on_windows.exit_code, 0) << on_windows.err;
  const std::vector<std::string> linux_lines = Lines(on_linux.out);
  const std::vector<std::string> windows_lines = Lines(on_windows.out);
  // Every byte from 0x80 on has a line, and a single-byte code page holds
  // more than a hundred characters beyond ASCII.
  EXPECT_GT(linux_lines.size(), 228u);
  const std::set<std::string> linux_set(linux_lines.begin(), linux_lines.end());
  const std::set<std::string> windows_set(windows_lines.begin(), windows_lines.end());
  std::vector<std::string> only_linux, only_windows;
  std::set_difference(linux_set.begin(), linux_set.end(), windows_set.begin(), windows_set.end(),
                      std::back_inserter(only_linux));
  std::set_difference(windows_set.begin(), windows_set.end(), linux_set.begin(), linux_set.end(),
                      std::back_inserter(only_windows));
  std::string shown;
  for (size_t i = 0; i < only_linux.size() && i < 20; ++i)
    shown += "  Linux:   " + only_linux[i] + "\n";
  for (size_t i = 0; i < only_windows.size() && i < 20; ++i) {
    shown += "  Windows: " + only_windows[i] + "\n";
  }
  EXPECT_TRUE(only_linux.empty() && only_windows.empty())
      << only_linux.size() << " lines of the Linux maker's table and " << only_windows.size()
      << " of the Windows maker's differ; the first:\n"
      << shown;
  EXPECT_EQ(linux_lines, windows_lines);
  for (const Expected& e : kExpectedLines) {
    if (e.code_page == code_page) {
      EXPECT_EQ(linux_set.count(e.line), 1u) << e.line;
    }
  }
  for (const Expected& e : kRefusedLines) {
    if (e.code_page == code_page) {
      EXPECT_EQ(linux_set.count(e.line), 0u) << e.line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, CodePageTableTest, testing::ValuesIn(kCodePages),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return "CodePage" + std::to_string(info.param);
                         });

// One character that the code page holds: its UTF-8 form and its bytes,
// and whether the bytes read back as the character.
struct Held {
  std::string utf8, bytes;
  bool read_back;
};

// The bytes that `hex` spells, two digits a byte.
std::string Bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += (char)strtoul(hex.substr(i, 2).c_str(), nullptr, 16);
  }
  return bytes;
}

// `code_point` in UTF-8 (below U+10000).
std::string Utf8(unsigned code_point) {
  std::string s;
  if (code_point < 0x800) {
    s += (char)(0xC0 | (code_point >> 6));
  } else {
    s += (char)(0xE0 | (code_point >> 12));
    s += (char)(0x80 | ((code_point >> 6) & 0x3F));
  }
  s += (char)(0x80 | (code_point & 0x3F));
  return s;
}

// The characters beyond ASCII that the Linux maker's table of `code_page`
// holds, in the order of their code points.
std::vector<Held> HeldCharacters(const std::string& dir, unsigned code_page) {
  std::vector<Held> held;
  const RunResult table = Table(dir, false, code_page);
  EXPECT_EQ(table.exit_code, 0) << table.err;
  const std::vector<std::string> lines = Lines(table.out);
  const std::set<std::string> line_set(lines.begin(), lines.end());
  for (const std::string& line : lines) {
    unsigned code_point = 0;
    char hex[8] = {0};
    if (sscanf(line.c_str(), "U+%X %7s", &code_point, hex) != 2) continue;
    const std::string read_back = std::string(hex) + " " + line.substr(0, line.find(' '));
    held.push_back({Utf8(code_point), Bytes(hex), line_set.count(read_back) > 0});
  }
  return held;
}

// A locale of the system and its code page.
struct LocaleCodePage {
  const char* locale;
  unsigned code_page;
};
const LocaleCodePage kLocaleCodePages[] = {
    {"C.UTF-8", 1252},     {"pl_PL.UTF-8", 1250}, {"ru_RU.UTF-8", 1251},
    {"el_GR.UTF-8", 1253}, {"ja_JP.UTF-8", 932},
};

void PrintTo(const LocaleCodePage& c, std::ostream* os) {
  *os << c.locale;
}

class EveryCharacterTest : public BothMakersTest,
                           public testing::WithParamInterface<LocaleCodePage> {
 protected:
  // Runs both makers on `script` and expects the same exit code 0, the same
  // standard output and the same files. Returns the Linux maker's result.
  RunResult RunBoth(const std::string& script) {
    File("s.qsc", script);
    const RunResult on_linux = RunIn(linux_dir_, LinuxMakerArgs({"s.qsc"}));
    const RunResult on_windows = RunIn(windows_dir_, WindowsMakerArgs({"s.qsc"}));
    // What ended a run is at the end of its output.
    const auto tail = [](const RunResult& r) {
      return r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) + r.err;
    };
    EXPECT_EQ(on_linux.exit_code, 0) << tail(on_linux);
    EXPECT_EQ(on_windows.exit_code, 0) << tail(on_windows);
    EXPECT_TRUE(on_linux.out == on_windows.out) << "the makers print different bytes";
    quib_test::ExpectSameTrees(linux_dir_, windows_dir_);
    return on_linux;
  }
};

TEST_P(EveryCharacterTest, BothMakersStoreTheSameBytesForEveryCharacter) {
  const LocaleCodePage& c = GetParam();
  ASSERT_TRUE(quib_test::LocaleExists(c.locale)) << "missing; tools/setup.sh test generates it";
  ScopedEnv locale("LC_ALL", c.locale);
  ScopedEnv choice("QUIB_CODEPAGE", nullptr);
  const std::vector<Held> held = HeldCharacters(root_, c.code_page);
  ASSERT_GE(held.size(), 100u);

  // Texts: as many characters a Text line as its 127 bytes hold.
  std::string script = "\xEF\xBB\xBF", expected;
  for (size_t i = 0; i < held.size();) {
    std::string utf8, bytes;
    for (; i < held.size() && bytes.size() + held[i].bytes.size() <= 127; ++i) {
      utf8 += held[i].utf8;
      bytes += held[i].bytes;
    }
    script += "Text " + utf8 + "\n";
    expected += "Text set to: \"" + bytes + "\"\n";
  }
  const RunResult r = RunBoth(script);
  EXPECT_NE(r.out.find("---------------------\n" + expected + "\n\nQUIB Statistics"),
            std::string::npos)
      << "the texts are not stored as the table has them";

  // Names: a file for each character, in folders of 100, found by a
  // wildcard, then named in a script of the code page's bytes; each file
  // holds its character in UTF-8. A character whose second byte is a
  // backslash cannot be in a name. Each name begins with its number, so
  // that a letter and its other case are two names that Windows can hold
  // in one folder.
  std::string find_script, name_script;
  std::map<std::string, std::string> expected_files;  // stored name, content
  size_t count = 0;
  for (const Held& h : held) {
    if (h.bytes.find('\\') != std::string::npos || !h.read_back) continue;
    const std::string number = std::to_string(count);
    const std::string folder = "d" + std::to_string(count++ / 100);
    if (count % 100 == 1) find_script += "SetOutPath " + folder + "\nAddFile " + folder + "\\*\n";
    File(folder + "/x" + number + h.utf8 + ".t", h.utf8);
    name_script +=
        "SetOutPath " + folder + "\nAddFile " + folder + "\\x" + number + h.bytes + ".t\n";
    expected_files[folder + "\\x" + number + h.bytes + ".t"] = h.utf8;
  }
  for (const std::string& names_script : {find_script, name_script}) {
    SCOPED_TRACE(names_script == find_script ? "found by a wildcard" : "named");
    RunBoth(names_script);
    const std::string package = Linux("quib.exe");
    const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(package);
    ASSERT_TRUE(layout.complete);
    std::map<std::string, std::string> files;
    for (const quib_test::PackageRecord& record : layout.records) {
      files[record.name] = quib_test::InflatedRecord(package, record);
    }
    EXPECT_EQ(files.size(), layout.records.size()) << "a name is stored twice";
    EXPECT_TRUE(files == expected_files) << "the names are not stored as the table has them";
  }

  // A few private-use characters are written as bytes that Windows does
  // not read back: such a file is found, and cannot be opened by its
  // stored name, alike.
  for (const Held& h : held) {
    if (h.read_back) continue;
    SCOPED_TRACE(h.utf8);
    TearDown();
    SetUp();
    File("e/x" + h.utf8 + ".t", "pua");
    File("s.qsc", "AddFile e\\*\n");
    // Each maker names where its code page came from first.
    const std::string reason =
        "AddFile: No such file or directory\nTried the file \"e\\x" + h.bytes +
        ".t\" in the current directory \"<cwd>\": No such file or directory\n";
    const std::string notice = "Converting text to code page " + std::to_string(c.code_page);
    const RunResult on_linux = RunIn(linux_dir_, LinuxMakerArgs({"s.qsc"}));
    const RunResult on_windows = RunIn(windows_dir_, WindowsMakerArgs({"s.qsc"}));
    for (const RunResult* r : {&on_linux, &on_windows}) {
      const std::string dir = r == &on_linux ? linux_dir_ : windows_dir_;
      EXPECT_EQ(r->exit_code, 1);
      EXPECT_NE(r->out.find("---------------------\nAddFile failed on line 1\n"), std::string::npos)
          << r->out;
      const std::string err = quib_test::MarkCurrentDir(r->err, dir);
      EXPECT_EQ(err.rfind(notice, 0), 0u) << err;
      EXPECT_EQ(err.substr(err.find('\n') + 1), reason);
    }
    EXPECT_EQ(on_linux.out, on_windows.out);
  }
}

INSTANTIATE_TEST_SUITE_P(EachLocale, EveryCharacterTest, testing::ValuesIn(kLocaleCodePages),
                         [](const testing::TestParamInfo<LocaleCodePage>& info) {
                           return "CodePage" + std::to_string(info.param.code_page);
                         });

}  // namespace
