// The mistakes that an author makes in a first hour, through both makers:
// each is named on the line where it is made, with what to write instead,
// and a line that does less than it says is warned of. Every case gives the
// same lines and exit code from the Linux maker and from the Windows maker
// under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/both_makers.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib_test::BothMakersTest;
using quib_test::kBanner;
using quib_test::RunResult;

const char kHeading[] = "Processing QUIBscript\n---------------------\n";

// What a maker prints on standard output up to its statistics (or to the
// end, for a run that fails).
std::string UpToStatistics(const std::string& out) {
  const size_t at = out.find("\n\nQUIB Statistics\n");
  return at == std::string::npos ? out : out.substr(0, at);
}

// `err` of the Linux maker as the Windows maker writes it: a folder below
// the current directory "<cwd>" is joined to it with a backslash.
std::string OnWindows(std::string err) {
  const std::string linux_dir = "<cwd>/pkg", windows_dir = "<cwd>\\pkg";
  for (size_t at = err.find(linux_dir); at != std::string::npos; at = err.find(linux_dir, at)) {
    err.replace(at, linux_dir.size(), windows_dir);
  }
  return err;
}

const std::string kKeywordList =
    "the keywords are Name, Text, OutFile, DefaultDir, SetOutPath, AddFile, AddTree, ExecFile and "
    "Silent\n";

TEST_F(BothMakersTest, EveryMistakeIsNamedWhereItIsMade) {
  File("readme.txt", "Read me.\r\n");
  File("build/plugin.dll", "MZ");
  File("build/sub/more.dll", "MZ");
  const std::string long_name(200, 'N');
  struct Case {
    std::string script;
    int exit_code;
    std::string lines;  // what the statements print, behind the heading
    std::string err;
  } cases[] = {
      {"AdFile readme.txt\n", 1, "Invalid token on line 1\nAborting QUIB creation process\n",
       "\"AdFile\" is not a keyword: did you mean AddFile?\n"},
      {"Name Demo\nOutputFile setup.exe\n", 1,
       "Name set to: \"Demo\"\nInvalid token on line 2\nAborting QUIB creation process\n",
       "\"OutputFile\" is not a keyword: did you mean OutFile?\n"},
      {"Bogus line\n", 1, "Invalid token on line 1\nAborting QUIB creation process\n",
       "\"Bogus\" is not a keyword: " + kKeywordList},
      {"OutFile\tsetup.exe\n", 1, "Invalid token on line 1\nAborting QUIB creation process\n",
       "A tab separates \"OutFile\" from its argument: write a space there\n"},
      {"\tAddFile readme.txt\n", 1, "Invalid token on line 1\nAborting QUIB creation process\n",
       "A tab stands before \"AddFile\": indent a statement with spaces, or not at all\n"},
      {"# a package\nsilent\n", 1, "Invalid token on line 2\nAborting QUIB creation process\n",
       "\"silent\" alone must be written \"Silent\", in that letter case\n"},
      {"AddFile\n", 1, "Invalid token on line 1\nAborting QUIB creation process\n",
       "\"AddFile\" needs its argument, a file pattern, after a space\n"},
      {"Name=Demo\n", 1, "Invalid token on line 1\nAborting QUIB creation process\n",
       "\"Name=Demo\" is not a keyword: write a space between \"Name\" and its argument\n"},
      // Warnings: the line is carried out, the run succeeds.
      {"AddFile build\n", 0,
       "Warning: \"build\" on line 1 is a folder, and AddFile adds files only: write \"AddFile "
       "build\\*\" for the files in it, or \"AddTree build\" for every file below it\n",
       ""},
      {"AddFile build/s*\n", 0,
       "Warning: \"build\\s*\" on line 1 finds only folders, and AddFile adds files only: write "
       "\"AddTree build\\sub\" for every file below the first of them\n",
       ""},
      {"Name " + long_name + "\n", 0,
       "Name set to: \"" + long_name.substr(0, 127) +
           "\"\nWarning: the Name on line 1 is cut to its first 127 characters (of 200): a Name "
           "holds 127 bytes\n",
       ""},
      {"Text " + long_name + "x\n", 0,
       "Text set to: \"" + long_name.substr(0, 127) +
           "\"\nWarning: the Text on line 1 is cut to its first 127 characters (of 201): a Text "
           "holds 127 bytes\n",
       ""},
      {"AddFile readme.txt\nExecFile readme.txt\n", 0,
       "Added file 1: \"readme.txt\" (18/10 bytes)\nPost-install execute: \"readme.txt\"\n"
       "Warning: \"readme.txt\" on line 2 is no program that Windows starts (.exe, .com, .bat or "
       ".cmd), so the installer cannot start it; to open a document, write: ExecFile "
       "$SYSDIR\\cmd.exe /c start \"\" \"readme.txt\"\n",
       ""},
      {"ExecFile \"$INSTDIR\\My Manual.pdf\"\n", 0,
       "Post-install execute: \"\"$INSTDIR\\My Manual.pdf\"\"\n"
       "Warning: \"$INSTDIR\\My Manual.pdf\" on line 1 is no program that Windows starts (.exe, "
       ".com, .bat or .cmd), so the installer cannot start it; to open a document, write: "
       "ExecFile $SYSDIR\\cmd.exe /c start \"\" \"$INSTDIR\\My Manual.pdf\"\n",
       ""},
      {"ExecFile   \n", 0,
       "Post-install execute: \"\"\nWarning: the ExecFile command on line 1 names no program: the "
       "installer starts nothing for it\n",
       ""},
      // What starts a program is not warned of.
      {"ExecFile $WINDIR\\notepad.exe readme.txt\nExecFile setup /q\n", 0,
       "Post-install execute: \"$WINDIR\\notepad.exe readme.txt\"\n"
       "Post-install execute: \"setup /q\"\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.substr(0, 40));
    File("s.qsc", c.script);
    const RunResult r = Run({"s.qsc"});
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(UpToStatistics(r.out), std::string(kBanner) + kHeading + c.lines);
    if (c.exit_code == 0) {
      EXPECT_NE(r.out.find("\nmakeQUIB succeeded\n"), std::string::npos);
    }
    EXPECT_EQ(r.err, c.err);
    fs::remove(linux_dir_ + "/quib.exe");
    fs::remove(windows_dir_ + "/quib.exe");
  }
}

// A warning changes nothing that the maker writes: the QUIBfile of a line
// that warns is the QUIBfile without its warning, byte for byte.
TEST_F(BothMakersTest, AWarningLeavesTheQUIBfileAsItWas) {
  File("readme.txt", "Read me.\r\n");
  File("build/sub/more.dll", "MZ");
  const std::string long_name(200, 'N');
  struct Case {
    std::string warned, plain;
  } cases[] = {
      {"AddFile readme.txt\nAddFile build\nAddFile build\\*\n", "AddFile readme.txt\n"},
      {"Name " + long_name + "\nText " + long_name + "\n",
       "Name " + long_name.substr(0, 127) + "\nText " + long_name.substr(0, 127) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warned.substr(0, 40));
    File("warned.qsc", "OutFile warned.exe\n" + c.warned);
    File("plain.qsc", "OutFile plain.exe\n" + c.plain);
    const RunResult warned = Run({"warned.qsc"});
    const RunResult plain = Run({"plain.qsc"});
    ASSERT_EQ(warned.exit_code, 0);
    ASSERT_EQ(plain.exit_code, 0);
    EXPECT_NE(warned.out.find("\nWarning: "), std::string::npos);
    EXPECT_EQ(plain.out.find("\nWarning: "), std::string::npos);
    EXPECT_TRUE(Linux("warned.exe") == Linux("plain.exe"));
  }
  // A command that names a document is packaged as written.
  File("doc.qsc", "ExecFile readme.txt\nExecFile  \n");
  const RunResult doc = Run({"doc.qsc"});
  ASSERT_EQ(doc.exit_code, 0);
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(Linux("quib.exe"));
  ASSERT_TRUE(layout.complete);
  EXPECT_EQ(layout.commands, "|readme.txt|");
}

// The command line as make and git have it: help on standard output with
// 0, a mistake named with the usage on standard error and 1, and -C DIR to
// run in another folder.
TEST_F(BothMakersTest, TheCommandLineKeepsTheConventions) {
  File("pkg/setup.qsc", "OutFile setup.exe\nAddFile files\\*.dll\n");
  File("pkg/files/a.dll", "MZ");
  File("pkg/sub dir/s.qsc", "AddTree skins\n");
  File("-x.qsc", "Name dashed\n");
  const std::string usage = "Usage: smidquib QUIBscript.qsc\nsmidquib --help lists every option\n";
  const std::string elsewhere =
      "The QUIBscript lies in \"pkg\", but the names in it are taken relative to the current "
      "directory: run the maker there, or as ";
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // behind the banner; "..." at its end: the rest is not compared
    std::string err;
  } cases[] = {
      {{}, 1, "", usage},
      {{"a.qsc", "b.qsc"}, 1, "", usage},
      {{"-x"}, 1, "", "Unknown option \"-x\"\n" + usage},
      {{"pkg/setup.qsc", "--verbose"}, 1, "", "Unknown option \"--verbose\"\n" + usage},
      {{"--list", "-j", "a.exe"},
       1,
       "",
       "Unknown option \"-j\"\nUsage: smidquib --list [--json] QUIBfile\nsmidquib --help lists "
       "every option\n"},
      {{"setup.qsc", "-C"}, 1, "", "-C needs the folder to run in after it\n" + usage},
      {{"--", "-x.qsc"}, 0, std::string(kHeading) + "Name set to: \"dashed\"\n...", ""},
      {{"-C", "pkg", "setup.qsc"},
       0,
       std::string(kHeading) + "Output file set to: \"setup.exe\"\nAdded file 1: \"a.dll\"...",
       ""},
      {{"-C", "nowhere", "setup.qsc"},
       1,
       "",
       "Can't change to folder: No such file or directory\nTried the folder \"nowhere\" in the "
       "current directory \"<cwd>\": No such file or directory\n"},
      {{"-C", "pkg/setup.qsc", "setup.qsc"},
       1,
       "",
       "Can't change to folder: Not a directory\nTried the folder \"pkg/setup.qsc\" in the "
       "current directory \"<cwd>\": Not a directory\n"},
      // The script of another folder finds nothing from here, and says why.
      {{"pkg/setup.qsc"},
       1,
       std::string(kHeading) +
           "Output file set to: \"setup.exe\"\nAddFile failed on line 2 (file not found)\n"
           "Aborting QUIB creation process\n",
       "Tried the pattern \"files\\*.dll\" in the folder \"files\\\" of the current directory "
       "\"<cwd>\": no file matches it\n" +
           elsewhere + "smidquib -C pkg setup.qsc\n"},
      {{"-C", "pkg", "sub dir/s"},
       1,
       std::string(kHeading) +
           "AddTree failed on line 1 (folder not found)\nAborting QUIB creation process\n",
       "Tried the folder \"skins\\\" in the current directory \"<cwd>/pkg\": it is not a folder "
       "that can be read\nThe QUIBscript lies in \"sub dir\", but the names in it are taken "
       "relative to the current directory: run the maker there, or as smidquib -C pkg -C \"sub "
       "dir\" s\n"},
      {{"-C", ".", "./pkg/../pkg/setup.qsc"},
       1,
       std::string(kHeading) +
           "Output file set to: \"setup.exe\"\nAddFile failed on line 2 (file not found)\n"
           "Aborting QUIB creation process\n",
       "Tried the pattern \"files\\*.dll\" in the folder \"files\\\" of the current directory "
       "\"<cwd>\": no file matches it\nThe QUIBscript lies in \"./pkg/../pkg\", but the names in "
       "it are taken relative to the current directory: run the maker there, or as smidquib -C . "
       "-C ./pkg/../pkg setup.qsc\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const RunResult r = RunWithErrors(c.args, c.err, OnWindows(c.err));
    EXPECT_EQ(r.exit_code, c.exit_code);
    const std::string want = std::string(kBanner) + c.out;
    if (want.size() >= 3 && want.compare(want.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(r.out.substr(0, want.size() - 3), want.substr(0, want.size() - 3));
    } else {
      EXPECT_EQ(r.out, want);
    }
  }
  // Run in pkg, the QUIBfile went there.
  EXPECT_TRUE(fs::exists(linux_dir_ + "/pkg/setup.exe"));
  EXPECT_FALSE(fs::exists(linux_dir_ + "/setup.exe"));
  // With -C, a script in the current folder gets no such note.
  File("pkg/bad.qsc", "AddFile nothing.txt\n");
  const std::string here =
      "Tried the pattern \"nothing.txt\" in the current directory \"<cwd>/pkg\": no file matches "
      "it\n";
  EXPECT_EQ(RunWithErrors({"-C", "pkg", "bad.qsc"}, here, OnWindows(here)).exit_code, 1);
}

TEST_F(BothMakersTest, HelpGoesToStandardOutputAndListsEveryOption) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, std::vector<std::string>{"--help"},
        std::vector<std::string>{"-C", "..", "--help"}}) {
    const RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(std::string(kBanner) + "Usage: smidquib QUIBscript.qsc\n", 0), 0u);
    for (const char* option : {"\n  -C DIR ", "\n  --list QUIBfile ", "\n  --json ",
                               "\n  --verify QUIBfile ", "\n  --extract QUIBfile DIR\n",
                               "\n  --force ", "\n  -h, --help ", "\n  --version ", "\n  -- "}) {
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
  }
  EXPECT_TRUE(fs::is_empty(linux_dir_));
  // The manual page tells of every option too, in its own markup.
  const std::string manual =
      quib_test::ReadFile(std::string(QUIB_SOURCE_DIR) + "/packaging/smidquib.1");
  for (const char* option : {".BI \\-C \" folder\"", ".BI \\-\\-list", ".B \\-\\-json",
                             ".BI \\-\\-verify", ".BI \\-\\-extract", ".B \\-\\-force",
                             ".BR \\-h \", \" \\-\\-help", ".B \\-\\-version", ".B \\-\\-\n"}) {
    EXPECT_NE(manual.find(std::string("\n.TP\n") + option), std::string::npos) << option;
  }
}

}  // namespace
