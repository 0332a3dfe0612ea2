// Both makers in the locales of five Windows code pages: UTF-8 scripts with
// and without the byte-order mark, and scripts in the code page's own
// bytes, on files with names of the locale's language found by a wildcard
// and named directly. Both makers give the same bytes, which hold the
// code page's bytes, and the installer run in the same locale under Wine
// places the files under the names they were written with. Wine takes the
// ANSI code page of each program from the locale it starts in, whatever
// locale its wineserver started in, so one prefix serves every locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/both_makers.h"
#include "tests/package_reader.h"
#include "tests/scoped_env.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib_test::BothMakersTest;
using quib_test::InflatedRecord;
using quib_test::kBanner;
using quib_test::kWine;
using quib_test::LinuxMakerArgs;
using quib_test::LocaleExists;
using quib_test::OnWineZ;
using quib_test::PackageLayout;
using quib_test::ReadFile;
using quib_test::ReadPackageLayout;
using quib_test::RunIn;
using quib_test::RunResult;
using quib_test::ScopedEnv;
using quib_test::WindowsMakerArgs;
using quib_test::WriteFile;

// One locale, and texts of its language in UTF-8 and in its code page.
struct LocaleCase {
  const char* locale;
  unsigned code_page;
  const char *folder, *folder_cp;  // a folder, whose files a wildcard finds
  const char *file, *file_cp;      // the file in the folder
  const char *named, *named_cp;    // a file named directly
  const char *title, *title_cp;    // Name, and the start of Text
};

const LocaleCase kLocales[] = {
    {"C.UTF-8", 1252, "Überblick",
     "\xDC"
     "berblick",
     "naïve.txt",
     "na\xEF"
     "ve.txt",
     "café.txt", "caf\xE9.txt", "Café Visualizer", "Caf\xE9 Visualizer"},
    {"pl_PL.UTF-8", 1250, "Żółw", "\xAF\xF3\xB3w", "zażółć.txt", "za\xBF\xF3\xB3\xE6.txt",
     "łódź.txt",
     "\xB3\xF3"
     "d\x9F.txt",
     "Wtyczka Łódź",
     "Wtyczka \xA3\xF3"
     "d\x9F"},
    {"ru_RU.UTF-8", 1251, "Папка", "\xCF\xE0\xEF\xEA\xE0", "файл.txt", "\xF4\xE0\xE9\xEB.txt",
     "привет.txt", "\xEF\xF0\xE8\xE2\xE5\xF2.txt", "Плагин", "\xCF\xEB\xE0\xE3\xE8\xED"},
    {"el_GR.UTF-8", 1253, "Φάκελος", "\xD6\xDC\xEA\xE5\xEB\xEF\xF2", "αβγ.txt", "\xE1\xE2\xE3.txt",
     "ωμέγα.txt", "\xF9\xEC\xDD\xE3\xE1.txt", "Ελλάδα", "\xC5\xEB\xEB\xDC\xE4\xE1"},
    {"ja_JP.UTF-8", 932, "フォルダ", "\x83t\x83H\x83\x8B\x83_", "ファイル.txt",
     "\x83t\x83@\x83"
     "C\x83\x8B.txt",
     "日本.txt", "\x93\xFA\x96{.txt", "日本語", "\x93\xFA\x96{\x8C\xEA"},
};

const char kBom[] = "\xEF\xBB\xBF";

// What the Windows maker and the Linux maker write on standard error when
// they convert.
std::string LinuxNotice(const LocaleCase& c) {
  return "Converting text to code page " + std::to_string(c.code_page) +
         " (from LC_ALL=" + c.locale + ")\n";
}
std::string WindowsNotice(const LocaleCase& c) {
  return "Converting text to code page " + std::to_string(c.code_page) +
         " (the system's ANSI code page)\n";
}

class CodePageTest : public BothMakersTest {
 protected:
  // Runs both makers on `script` in the current environment; expects the
  // same exit code, standard output, files and bytes, and on standard error
  // `linux_err` and `windows_err`. Returns the Linux maker's result.
  RunResult RunBoth(const std::string& script, const std::string& linux_err,
                    const std::string& windows_err) {
    File("s.qsc", script);
    return RunWithErrors({"s.qsc"}, linux_err, windows_err);
  }

  // The script of `c`, with its texts as `folder`, `named` and `title`.
  std::string Script(const std::string& install_dir, const std::string& folder,
                     const std::string& named, const std::string& title) {
    return "# " + title + "\nName " + title + "\nText " + title + ", 1.0\nSilent\nDefaultDir " +
           install_dir + "\\" + title + "\nSetOutPath " + folder + "\nAddFile " + folder +
           "\\*.txt\nSetOutPath -\nAddFile " + named + "\n";
  }
};

TEST_F(CodePageTest, ScriptsAndNamesOfEachLocaleGiveItsCodePageAndInstallAsWritten) {
  for (const LocaleCase& c : kLocales) {
    SCOPED_TRACE(c.locale);
    ASSERT_TRUE(LocaleExists(c.locale)) << "missing; tools/setup.sh test generates it";
    ScopedEnv locale("LC_ALL", c.locale);
    ScopedEnv choice("QUIB_CODEPAGE", nullptr);
    TearDown();
    SetUp();
    File(std::string(c.folder) + "/" + c.file, "in the folder\n");
    File(c.named, "named\n");
    const std::string install_root = root_ + "/inst";
    const std::string utf8 = Script(OnWineZ(install_root), c.folder, c.named, c.title);
    const std::string code_page_bytes =
        Script(OnWineZ(install_root), c.folder_cp, c.named_cp, c.title_cp);

    std::string first;
    for (const std::string& script : {std::string(kBom) + utf8, utf8, code_page_bytes}) {
      // A script in the code page's own bytes is taken as it is; the names
      // found are converted all the same.
      const RunResult made = RunBoth(script, LinuxNotice(c), WindowsNotice(c));
      ASSERT_EQ(made.exit_code, 0) << made.out;
      const std::string package = Linux("quib.exe");
      if (first.empty()) first = package;
      EXPECT_TRUE(package == first) << "the three scripts give different packages";

      const PackageLayout layout = ReadPackageLayout(package);
      ASSERT_TRUE(layout.complete);
      EXPECT_EQ(std::string(package.c_str() + layout.name), c.title_cp);
      EXPECT_EQ(std::string(package.c_str() + layout.text), std::string(c.title_cp) + ", 1.0");
      EXPECT_EQ(std::string(package.c_str() + layout.default_dir),
                OnWineZ(install_root) + "\\" + c.title_cp);
      ASSERT_EQ(layout.records.size(), 2u);
      EXPECT_EQ(layout.records[0].name, std::string(c.folder_cp) + "\\" + c.file_cp);
      EXPECT_EQ(layout.records[1].name, c.named_cp);
      EXPECT_EQ(InflatedRecord(package, layout.records[1]), "named\n");
      // The statement messages show the stored bytes.
      EXPECT_NE(made.out.find(std::string("Added file 2: \"") + c.named_cp + "\""),
                std::string::npos)
          << made.out;
    }

    const RunResult installed = RunIn(root_, {kWine, linux_dir_ + "/quib.exe"});
    EXPECT_EQ(installed.exit_code, 0) << installed.err;
    const std::string placed = install_root + "/" + c.title;
    EXPECT_EQ(ReadFile(placed + "/" + c.folder + "/" + c.file), "in the folder\n");
    EXPECT_EQ(ReadFile(placed + "/" + c.named), "named\n");
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(install_root)) {
      names.push_back(fs::relative(e.path(), install_root).string());
    }
    // Its directory, its folder, their two files, and the uninstaller,
    // named in the same characters.
    EXPECT_EQ(ReadFile(placed + "/Uninstall " + c.title + ".exe").substr(0, 2), "MZ");
    EXPECT_EQ(names.size(), 5u) << "more than the package holds was placed";
  }
}

TEST_F(CodePageTest, CharactersTheCodePageCannotHoldAreRefusedByLineOrByName) {
  ScopedEnv choice("QUIB_CODEPAGE", nullptr);
  const std::string head = std::string(kBanner) + "Processing QUIBscript\n---------------------\n";
  const LocaleCase& western = kLocales[0];
  const LocaleCase& japanese = kLocales[4];
  {
    ScopedEnv locale("LC_ALL", western.locale);
    // A comment may hold anything; a statement only what the code page holds.
    RunResult r =
        RunBoth("# 日本\nName Café\nText 日本\n", LinuxNotice(western), WindowsNotice(western));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, head + "Name set to: \"Caf\xE9\"\n" +
                         "Line 3 holds \"日\" (U+65E5), which code page 1252 cannot hold\n" +
                         "Aborting QUIB creation process\n");
    // Windows would make "a" of it by best fit.
    r = RunBoth("Name Ā\n", LinuxNotice(western), WindowsNotice(western));
    EXPECT_EQ(r.out, head + "Line 1 holds \"Ā\" (U+0100), which code page 1252 cannot hold\n" +
                         "Aborting QUIB creation process\n");

    const std::string refused =
        "AddFile: \"日本.txt\" holds \"日\" (U+65E5), which code page 1252 cannot hold\n"
        "AddFile failed on line 1\nAborting QUIB creation process\n";
    // Found by the one name that a script of ASCII bytes can give it.
    File("日本.txt", "b");
    r = RunBoth("AddFile ??.txt\n", LinuxNotice(western), WindowsNotice(western));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, head + refused);
    File("a.txt", "a");
    r = RunBoth("AddFile *.txt\n", LinuxNotice(western), WindowsNotice(western));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, head + "Added file 1: \"a.txt\" (9/1 bytes)\n" + refused);
  }
  {
    ScopedEnv locale("LC_ALL", japanese.locale);
    // 表 is 95 5C in code page 932: its second byte would split a path.
    TearDown();
    SetUp();
    File("表.txt", "c");
    RunResult r =
        RunBoth("Name 表\nAddFile *.txt\n", LinuxNotice(japanese), WindowsNotice(japanese));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, head + "Name set to: \"\x95\\\"\n" +
                         "AddFile: \"表.txt\" holds \"表\" (U+8868), whose bytes in code page 932 "
                         "hold a backslash\nAddFile failed on line 2\n"
                         "Aborting QUIB creation process\n");
    r = RunBoth("SetOutPath 表\n", LinuxNotice(japanese), WindowsNotice(japanese));
    EXPECT_EQ(r.out, head +
                         "Line 1 holds \"表\" (U+8868), whose bytes in code page 932 hold a "
                         "backslash\nAborting QUIB creation process\n");
  }
}

// A text that does not fit its field loses its last characters whole: in
// code page 932 a field is never left with the first byte of a character
// without its second.
TEST_F(CodePageTest, TextsAreCutAtTheLastWholeCharacterThatFits) {
  const LocaleCase& japanese = kLocales[4];
  ScopedEnv locale("LC_ALL", japanese.locale);
  ScopedEnv choice("QUIB_CODEPAGE", nullptr);
  // 日 is 93 FA in code page 932.
  std::string days, days_cp;
  for (int i = 0; i < 200; ++i) {
    days += "日";
    days_cp += "\x93\xFA";
  }
  const RunResult r = RunBoth("Name " + days + "\nText a" + days + "\nDefaultDir " + days +
                                  "\nSetOutPath " + days + "\nSetOutPath a" + days + "\n",
                              LinuxNotice(japanese), WindowsNotice(japanese));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // 127 bytes would end in a lead byte: 63 characters are kept.
  EXPECT_NE(r.out.find("Name set to: \"" + days_cp.substr(0, 126) + "\"\n"), std::string::npos);
  EXPECT_NE(r.out.find("Text set to: \"a" + days_cp.substr(0, 126) + "\"\n"), std::string::npos);
  // The warnings count characters, not bytes.
  EXPECT_NE(
      r.out.find("\nWarning: the Name on line 1 is cut to its first 63 characters (of 200): a "
                 "Name holds 127 bytes\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find("\nWarning: the Text on line 2 is cut to its first 64 characters (of 201): a "
                 "Text holds 127 bytes\n"),
      std::string::npos);
  EXPECT_NE(r.out.find("Default install directory set to: \"" + days_cp.substr(0, 258) + "\"\n"),
            std::string::npos);
  // The output path keeps its closing backslash within 259 bytes.
  EXPECT_NE(r.out.find("Output path set to: \"" + days_cp.substr(0, 258) + "\\\"\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Output path set to: \"a" + days_cp.substr(0, 256) + "\\\"\n"),
            std::string::npos);
  const PackageLayout layout = ReadPackageLayout(Linux("quib.exe"));
  ASSERT_TRUE(layout.complete);
  const std::string package = Linux("quib.exe");
  EXPECT_EQ(std::string(package.c_str() + layout.name), days_cp.substr(0, 126));
  EXPECT_EQ(std::string(package.c_str() + layout.text), "a" + days_cp.substr(0, 126));
  EXPECT_EQ(std::string(package.c_str() + layout.default_dir), days_cp.substr(0, 258));
}

// In a log of both streams the notice of the first conversion stands where
// it happened, behind the file of the line before, which is still being
// compressed when the reader reaches the line that converts.
TEST_F(CodePageTest, TheConversionNoticeStandsWhereTheFirstConversionHappened) {
  const LocaleCase& western = kLocales[0];
  ScopedEnv locale("LC_ALL", western.locale);
  ScopedEnv choice("QUIB_CODEPAGE", nullptr);
  File("big.bin", quib_test::NoiseBytes(8 << 20, 5));
  File("café.txt", "c");
  const std::string head = std::string(kBanner) + "Processing QUIBscript\n---------------------\n";
  for (const char* script :
       {"AddFile big.bin\nName Café\n", "AddFile big.bin\nAddFile caf?.txt\n"}) {
    SCOPED_TRACE(script);
    File("s.qsc", script);
    const RunResult on_linux = RunIn(linux_dir_, LinuxMakerArgs({"s.qsc"}), true);
    const RunResult on_windows = RunIn(windows_dir_, WindowsMakerArgs({"s.qsc"}), true);
    for (const RunResult* r : {&on_linux, &on_windows}) {
      const std::string notice = r == &on_linux ? LinuxNotice(western) : WindowsNotice(western);
      EXPECT_EQ(r->exit_code, 0) << r->out;
      const size_t added = r->out.find("Added file 1: \"big.bin\" (");
      ASSERT_NE(added, std::string::npos) << r->out;
      EXPECT_EQ(added, head.size()) << r->out;
      const size_t end_of_line = r->out.find('\n', added) + 1;
      EXPECT_EQ(r->out.compare(end_of_line, notice.size(), notice), 0) << r->out;
    }
  }
}

TEST_F(CodePageTest, AsciiScriptsConvertNothingAndSayNothing) {
  ScopedEnv locale("LC_ALL", "ja_JP.UTF-8");
  ScopedEnv choice("QUIB_CODEPAGE", nullptr);
  File("a.txt", "a");
  const RunResult r = RunBoth("\xEF\xBB\xBFName Plain\nAddFile *.txt\n", "", "");
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

// The Linux maker alone: its code page chosen for a CI job, and names on
// its file system that are not UTF-8.
TEST_F(CodePageTest, TheLinuxMakerTakesQuibCodepageAndRefusesNamesThatAreNotUtf8) {
  ScopedEnv locale("LC_ALL", "C.UTF-8");
  const LocaleCase& russian = kLocales[2];
  File(russian.named, "named\n");
  File("s.qsc", std::string("Name ") + russian.title + "\nAddFile " + russian.named + "\n");
  {
    ScopedEnv choice("QUIB_CODEPAGE", "1251");
    const RunResult r = RunIn(linux_dir_, LinuxMakerArgs({"s.qsc"}));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.err, "Converting text to code page 1251 (from QUIB_CODEPAGE=1251)\n");
  }
  {
    ScopedEnv wine_locale("LC_ALL", russian.locale);
    const RunResult r = RunIn(windows_dir_, WindowsMakerArgs({"s.qsc"}));
    ASSERT_EQ(r.exit_code, 0) << r.out;
  }
  EXPECT_TRUE(Linux("quib.exe") == ReadFile(windows_dir_ + "/quib.exe"));

  {
    ScopedEnv choice("QUIB_CODEPAGE", "65001");
    const RunResult r = RunIn(linux_dir_, LinuxMakerArgs({"s.qsc"}));
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err,
              "QUIB_CODEPAGE=65001 is not a code page this maker converts to (874, 932, 936, 949, "
              "950, 1250 to 1258)\n");
  }

  WriteFile(linux_dir_ + "/caf\xE9.txt", "latin-1 name");
  WriteFile(linux_dir_ + "/t.qsc", "AddFile *.txt\n");
  const RunResult r = RunIn(linux_dir_, LinuxMakerArgs({"t.qsc"}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(
      r.out.find("AddFile: the name \"caf\\xE9.txt\" is not UTF-8\nAddFile failed on line 1\n"),
      std::string::npos)
      << r.out;
}

}  // namespace
