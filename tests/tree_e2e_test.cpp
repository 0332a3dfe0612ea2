// Both makers on what they find on disk: names that Windows would take for
// one file or for a path variable are refused, whole folder trees go in
// with AddTree as their per-folder scripts put them, and the installer
// under Wine puts a tree back byte for byte. The makers run in the locale
// C.UTF-8, whose package code page is 1252 on both.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/both_makers.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib_test::kBanner;
using quib_test::kWine;
using quib_test::OnWineZ;
using quib_test::ReadFile;
using quib_test::RunIn;
using quib_test::RunResult;

const char kHeading[] = "Processing QUIBscript\n---------------------\n";

// Both makers in C.UTF-8, with no code page of the tester's own.
class FoundNamesTest : public quib_test::BothMakersTest {
 protected:
  void SetUp() override {
    BothMakersTest::SetUp();
    Keep("LC_ALL", "C.UTF-8");
    Keep("QUIB_CODEPAGE", nullptr);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value == "\x01unset") {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    BothMakersTest::TearDown();
  }

  // Sets `name` to `value` (null: unsets it) until the test ends.
  void Keep(const char* name, const char* value) {
    const char* old = getenv(name);
    saved_[name] = old != nullptr ? old : "\x01unset";
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

  // A relative link at `name` in both copies, to `target`.
  void Link(const std::string& target, const std::string& name) {
    Fixture([&](const std::string& dir) { fs::create_symlink(target, dir + "/" + name); });
  }
  void Folder(const std::string& name) {
    Fixture([&](const std::string& dir) { fs::create_directories(dir + "/" + name); });
  }

  // Runs both makers on the script `s.qsc`, which converts text that is not
  // ASCII when `converts`, as the notice on standard error says.
  RunResult RunScript(bool converts) {
    const std::string linux_notice = "Converting text to code page 1252 (from LC_ALL=C.UTF-8)\n";
    const std::string windows_notice =
        "Converting text to code page 1252 (the system's ANSI code page)\n";
    return RunWithErrors({"s.qsc"}, converts ? linux_notice : "", converts ? windows_notice : "");
  }

  // The stored names of the package `f`, joined by "|".
  static std::string StoredNames(const std::string& f) {
    const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(f);
    EXPECT_TRUE(layout.complete);
    std::string joined;
    for (const quib_test::PackageRecord& r : layout.records) {
      joined += (joined.empty() ? "" : "|") + r.name;
    }
    return joined;
  }

  std::map<std::string, std::string> saved_;
};

// Stored names that Windows compares as one are refused at the line that
// adds the second, whichever letters of the code page differ; the same
// name again is entered again.
TEST_F(FoundNamesTest, NamesThatDifferOnlyInLetterCaseAreRefused) {
  File("d/Index.html", "upper");
  File("d/index.html", "lower");
  File("a/xt_CONNMARK.h", "CONNMARK");
  File("b/xt_connmark.h", "connmark");
  File("w/Ärger.txt", "upper umlaut");
  File("w/ärger.txt", "lower umlaut");
  File("t/Šum/Œuvre.txt", "upper");
  File("t/šum/œuvre.txt", "lower");
  File("s/ß.txt", "sharp s");
  File("s/SS.txt", "double s");
  struct Case {
    std::string script;
    std::string messages;  // after the heading; for a success, their start
    int exit_code;
  } cases[] = {
      {"AddFile d\\*\n",
       "Added file 1: \"Index.html\" (13/5 bytes)\n"
       "AddFile: \"index.html\" differs only in letter case from \"Index.html\", added on line 1: "
       "Windows would install them as one file\nAddFile failed on line 1\n",
       1},
      {"SetOutPath inc\nAddFile a\\xt_CONNMARK.h\nSetOutPath INC\n\nAddFile b\\xt_connmark.h\n",
       "Output path set to: \"inc\\\"\nAdded file 1: \"xt_CONNMARK.h\" (16/8 bytes)\n"
       "Output path set to: \"INC\\\"\n"
       "AddFile: \"INC\\xt_connmark.h\" differs only in letter case from \"inc\\xt_CONNMARK.h\", "
       "added on line 2: Windows would install them as one file\nAddFile failed on line 5\n",
       1},
      // 1252: C4 and E4.
      {"AddFile w\\*.txt\n",
       "Added file 1: \"\xC4rger.txt\" (20/12 bytes)\n"
       "AddFile: \"\xE4rger.txt\" differs only in letter case from \"\xC4rger.txt\", added on line "
       "1: Windows would install them as one file\nAddFile failed on line 1\n",
       1},
      // 1252: 8A 8C and 9A 9C, in the folders of a tree.
      {"AddTree t\n",
       "Added file 1: \"\x8C"
       "uvre.txt\" (13/5 bytes)\n"
       "AddFile: \"\x9Aum\\\x9Cuvre.txt\" differs only in letter case from "
       "\"\x8Aum\\\x8Cuvre.txt\", "
       "added on line 1: Windows would install them as one file\nAddFile failed on line 1\n",
       1},
      {"AddFile d\\Index.html\nAddFile D\\INDEX.HTML\n",
       "Added file 1: \"Index.html\" (13/5 bytes)\nAdded file 2: \"Index.html\" (13/5 bytes)\n", 0},
      {"AddFile s\\*\n", "Added file 1: \"SS.txt\" (16/8 bytes)\nAdded file 2: \"\xDF.txt\"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    File("s.qsc", c.script);
    const bool converts = c.messages.find_first_of("\x8C\xC4\xDF") != std::string::npos;
    const RunResult r = RunScript(converts);
    EXPECT_EQ(r.exit_code, c.exit_code);
    const std::string expected = std::string(kBanner) + kHeading + c.messages +
                                 (c.exit_code != 0 ? "Aborting QUIB creation process\n" : "");
    if (c.exit_code != 0) {
      EXPECT_EQ(r.out, expected);
    } else {
      EXPECT_EQ(r.out.substr(0, expected.size()), expected);
    }
  }
  EXPECT_EQ(StoredNames(Linux("quib.exe")), "SS.txt|\xDF.txt");
}

// A found name that holds a path variable would be replaced by a folder of
// the installing machine, so it is refused; a "$" that begins no path
// variable, as the installer matches them, is an ordinary character.
TEST_F(FoundNamesTest, FoundNamesThatHoldAPathVariableAreRefused) {
  File("d/$SYSDIR.ini", "system");
  File("d/$INSTDIR", "alone");
  File("d/$instdir.txt", "lower case");
  File("d/a$b.txt", "a dollar");
  File("t/$WINDIR/x.txt", "in a folder");
  const std::string tail = "\", which the installer would take for a path variable\n";
  struct Case {
    std::string script, messages;
  } cases[] = {
      {"AddFile d\\$SYSDIR.ini\n", "AddFile: \"$SYSDIR.ini\" holds \"$SYSDIR" + tail},
      {"AddFile d\\$INSTDIR\n", "AddFile: \"$INSTDIR\" holds \"$INSTDIR" + tail},
      {"AddFile d\\*.ini\n", "AddFile: \"$SYSDIR.ini\" holds \"$SYSDIR" + tail},
      {"AddTree t\n", "AddFile: \"$WINDIR\\x.txt\" holds \"$WINDIR" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    File("s.qsc", c.script);
    const RunResult r = RunScript(false);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + kHeading + c.messages +
                         "AddFile failed on line 1\nAborting QUIB creation process\n");
  }

  // What is packed installs under its own name in the install directory.
  const std::string inst = OnWineZ(root_ + "/inst");
  File("s.qsc", "Silent\nDefaultDir " + inst +
                    "\nAddFile d\\$instdir.txt\nAddFile d\\a$b.txt\nSetOutPath $INSTDIR\\sub\n"
                    "AddFile d\\a$b.txt\n");
  const RunResult made = RunScript(false);
  ASSERT_EQ(made.exit_code, 0) << made.out;
  EXPECT_EQ(StoredNames(Linux("quib.exe")), "$instdir.txt|a$b.txt|$INSTDIR\\sub\\a$b.txt");
  const RunResult installed = RunIn(root_, {kWine, linux_dir_ + "/quib.exe"});
  EXPECT_EQ(installed.exit_code, 0);
  EXPECT_EQ(ReadFile(root_ + "/inst/$instdir.txt"), "lower case");
  EXPECT_EQ(ReadFile(root_ + "/inst/a$b.txt"), "a dollar");
  EXPECT_EQ(ReadFile(root_ + "/inst/sub/a$b.txt"), "a dollar");
}

// A tree of folders with empty folders, links to files, links to folders
// and a circle of links, in both copies.
class TreeTest : public FoundNamesTest {
 protected:
  void SetUp() override {
    FoundNamesTest::SetUp();
    File("tree/readme.txt", "Read me.\r\n");
    File("tree/Zeta.bin", quib_test::NoiseBytes(5000, 7));
    File("tree/a/one.txt", "one");
    File("tree/a/b/two.txt", std::string(3000, '2'));
    File("tree/a/b/c/three.txt", "");
    File("tree/B/four.txt", "four");
    File("tree/Überblick/café.txt", "café");
    Folder("tree/a/empty");
    Folder("tree/a/hollow/inner");
    Link("../a/one.txt", "tree/B/file-link.txt");
    Link("../a", "tree/B/folder-link");
    Link("../../..", "tree/a/b/c/loop");  // back to the tree's own folder
    Link(".", "tree/a/b/c/self");
  }

  // The files that the tree's folders hold, each folder with the output
  // path of its files; the per-folder script adds them in this order.
  const std::vector<std::pair<std::string, std::string>> kFolders = {
      {"tree", "Pkg"},
      {"tree\\a", "Pkg\\a"},
      {"tree\\a\\b", "Pkg\\a\\b"},
      {"tree\\a\\b\\c", "Pkg\\a\\b\\c"},
      {"tree\\a\\empty", "Pkg\\a\\empty"},
      {"tree\\a\\hollow", "Pkg\\a\\hollow"},
      {"tree\\a\\hollow\\inner", "Pkg\\a\\hollow\\inner"},
      {"tree\\B", "Pkg\\B"},
      {"tree\\\xDC"
       "berblick",
       "Pkg\\\xDC"
       "berblick"},
  };
};

TEST_F(TreeTest, ATreeGivesWhatItsPerFolderScriptGives) {
  File("s.qsc", "Name Tree\nOutFile tree.exe\nSetOutPath Pkg\nAddTree tree\n");
  const RunResult tree = RunScript(true);
  ASSERT_EQ(tree.exit_code, 0) << tree.out << tree.err;
  const size_t start = tree.out.find("Added file 1");
  ASSERT_NE(start, std::string::npos) << tree.out;
  std::string added;
  for (size_t at = start; at != std::string::npos; at = tree.out.find("Added file ", at + 1)) {
    const size_t open = tree.out.find(": \"", at) + 3;
    added += tree.out.substr(open, tree.out.find('"', open) - open) + "|";
  }
  EXPECT_EQ(added,
            "readme.txt|Zeta.bin|one.txt|two.txt|three.txt|file-link.txt|four.txt|caf\xE9.txt|");
  EXPECT_NE(
      tree.out.find("Added file 8: \"caf\xE9.txt\" (13/5 bytes)\nAdded tree \"tree\": 8 files; "
                    "passed over 3 empty folders and 3 links to folders\n\n"),
      std::string::npos)
      << tree.out;
  EXPECT_EQ(
      StoredNames(Linux("tree.exe")),
      "Pkg\\readme.txt|Pkg\\Zeta.bin|Pkg\\a\\one.txt|Pkg\\a\\b\\two.txt|Pkg\\a\\b\\c\\three.txt|"
      "Pkg\\B\\file-link.txt|Pkg\\B\\four.txt|Pkg\\\xDC"
      "berblick\\caf\xE9.txt");

  std::string script = "Name Tree\nOutFile folders.exe\n";
  for (const auto& [folder, out_path] : kFolders) {
    script += "SetOutPath " + out_path + "\nAddFile " + folder + "\\*\n";
  }
  File("s.qsc", script);
  const RunResult folders = RunScript(true);
  ASSERT_EQ(folders.exit_code, 0) << folders.out << folders.err;
  EXPECT_TRUE(Linux("tree.exe") == Linux("folders.exe"));
}

// What the installer places is the tree's files, byte for byte, with links
// to files as copies, and nothing else: no empty folder, nothing through a
// link to a folder.
TEST_F(TreeTest, AnInstalledTreeIsTheTreeByteForByte) {
  const std::string inst = root_ + "/inst";
  File("s.qsc", "Silent\nDefaultDir " + OnWineZ(inst) + "\nSetOutPath Pkg\nAddTree tree\n");
  const RunResult made = RunScript(true);
  ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  const RunResult installed = RunIn(root_, {kWine, linux_dir_ + "/quib.exe"});
  EXPECT_EQ(installed.exit_code, 0);

  std::map<std::string, std::string> expected, placed;
  const std::string tree = linux_dir_ + "/tree";
  for (auto it = fs::recursive_directory_iterator(tree); it != fs::recursive_directory_iterator();
       ++it) {
    if (fs::is_regular_file(it->path())) {  // through a link to a file too
      expected[it->path().lexically_relative(tree).string()] = ReadFile(it->path().string());
    }
  }
  ASSERT_EQ(expected.size(), 8u);
  for (const auto& e : fs::recursive_directory_iterator(inst + "/Pkg")) {
    const std::string rel = e.path().lexically_relative(inst + "/Pkg").string();
    if (e.is_directory()) {
      EXPECT_FALSE(fs::is_empty(e.path())) << "an empty folder: " << rel;
    } else {
      placed[rel] = ReadFile(e.path().string());
    }
  }
  EXPECT_TRUE(placed == expected);
  EXPECT_EQ(placed["B/file-link.txt"], "one");
  EXPECT_EQ(placed["Überblick/café.txt"], "café");
}

// The closing line counts in the singular too; a folder that cannot be
// searched ends the run, with what was tried on standard error.
TEST_F(FoundNamesTest, ATreesClosingLineAndItsFailures) {
  File("one/f/x.txt", "x");
  Folder("one/empty");
  Link("f", "one/link");
  const std::string a(200, 'a'), b(60, 'b');
  File("long/" + a + "/" + b + "/x.txt", "x");
  struct Case {
    std::string script, messages, err;
  } cases[] = {
      {"AddTree one\n",
       "Added file 1: \"x.txt\" (9/1 bytes)\nAdded tree \"one\": 1 file; passed over 1 empty "
       "folder and 1 link to a folder\n",
       ""},
      // The folder that the line names may be a link itself.
      {"AddTree one\\link\n",
       "Added file 1: \"x.txt\" (9/1 bytes)\nAdded tree \"one\\link\": 1 file; passed over 0 "
       "empty folders and 0 links to folders\n",
       ""},
      {"AddTree nowhere\n", "AddTree failed on line 1 (folder not found)\n",
       "Tried the folder \"nowhere\\\" in the current directory \"<cwd>\": it is not a folder "
       "that can be read\n"},
      {"AddTree one\\f\\x.txt\n", "AddTree failed on line 1 (folder not found)\n",
       "Tried the folder \"one\\f\\x.txt\\\" in the current directory \"<cwd>\": it is not a "
       "folder that can be read\n"},
      {"AddTree long\n", "AddTree failed on line 1 (folder not found)\n",
       "Tried the folder \"long\\" + a +
           "\\\" in the current directory \"<cwd>\": a folder in it has a path longer than 259 "
           "characters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    File("s.qsc", c.script);
    const RunResult r = RunWithErrors({"s.qsc"}, c.err, c.err);
    const bool fails = c.messages.find("failed") != std::string::npos;
    EXPECT_EQ(r.exit_code, fails ? 1 : 0);
    EXPECT_EQ(r.out.substr(0, strlen(kBanner) + strlen(kHeading) + c.messages.size()),
              std::string(kBanner) + kHeading + c.messages);
  }
}

}  // namespace
