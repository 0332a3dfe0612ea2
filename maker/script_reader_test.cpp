/*
 * Runs QUIBscripts through ReadScript on a disk held in memory and compares the result code, the
 * text on both standard streams, the settings and the file table with exact expectations. A
 * fixture method stores and opens the script, captures both streams around the read and keeps them
 * for the checks that follow, so it has to run before either stream is looked at. It does not
 * reset the settings or the file table: these pile up over several runs in one test, and a test
 * that needs them fresh clears them itself. ReadScriptLine and SetOutputPath are also called
 * directly, for their line splitting and their cut at the field's limit.
 */
#include "maker/script_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "maker/file_table.h"
#include "tests/maker_fixture.h"
#include "tests/memory_stream.h"
#include "tests/test_util.h"

namespace quib {
namespace {

// Runs scripts on a disk held in memory and keeps what they printed.
class ScriptTest : public quib_test::MemoryMakerTest {
 protected:
  // Reads `script` (put on the disk as is) and returns the reader's result.
  int Run(const std::string& script) {
    // Every run uses the same file name, so a test with several runs counts on the newer script
    // taking the place of the older one.
    files_.AddFile("test.qsc", script);
    FILE* f = disk_->open_read(disk_->context, "test.qsc", kSystemName);
    EXPECT_NE(f, nullptr);
    // A fatal assertion can't stand in a function that returns a value, so the failure is recorded
    // above and the run ends here. The tests expect 0 or 1, so -1 matches neither.
    if (f == nullptr) return -1;
    // googletest allows one capture of a stream at a time. Nothing between here and the two
    // GetCaptured calls may return early, or the next run would start a second capture.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int result = ReadScript(disk_, f, &settings_, &table_);
    out_ = testing::internal::GetCapturedStdout();
    err_ = testing::internal::GetCapturedStderr();
    // The stream is still open after ReadScript: closing it is the caller's part.
    fclose(f);
    return result;
  }

  // What the statements printed, without the reader's heading.
  std::string Messages() const {
    const std::string heading = "Processing QUIBscript\n---------------------\n";
    // compare limits its count to what out_ holds, so an output shorter than the heading counts as
    // a mismatch and is printed, rather than read past its end.
    EXPECT_EQ(out_.compare(0, heading.size(), heading), 0) << out_;
    // substr throws when its start lies beyond the end. The smaller of the two sizes gives an
    // empty string for a short output instead.
    return out_.substr(std::min(heading.size(), out_.size()));
  }

  // Standard output and standard error of the latest run that could open its script; the next such
  // run replaces both.
  std::string out_, err_;
};

// The Text line shows that an argument keeps its inner quotes and the blanks at its end.
// SetOutPath is the one here whose value changes on the way: it gains a closing backslash.
TEST_F(ScriptTest, EveryKeywordSetsItsSettingAndSaysSo) {
  ASSERT_EQ(Run("Name My Package\n"
                "Text Installs \"things\"  \n"
                "OutFile setup.exe\n"
                "DefaultDir $PROGRAMFILES\\Tools\n"
                "ExecFile notepad.exe readme.txt\n"
                "SetOutPath Plugins\n"
                "Silent\n"),
            0);
  EXPECT_EQ(Messages(),
            "Name set to: \"My Package\"\n"
            "Text set to: \"Installs \"things\"  \"\n"
            "Output file set to: \"setup.exe\"\n"
            "Default install directory set to: \"$PROGRAMFILES\\Tools\"\n"
            "Post-install execute: \"notepad.exe readme.txt\"\n"
            "Output path set to: \"Plugins\\\"\n"
            "Silent flag set.\n");
  EXPECT_STREQ(settings_.name, "My Package");
  EXPECT_STREQ(settings_.text, "Installs \"things\"  ");
  EXPECT_STREQ(settings_.out_file, "setup.exe");
  EXPECT_STREQ(settings_.default_dir, "$PROGRAMFILES\\Tools");
  // Each command goes into the list behind a "|", the first one too, so a single command already
  // starts with the separator.
  EXPECT_STREQ(settings_.commands, "|notepad.exe readme.txt");
  EXPECT_EQ(settings_.silent, 1);
}

TEST_F(ScriptTest, KeywordsIgnoreLetterCaseAndIndentingSpaces) {
  // Spaces before a keyword are skipped, but a tab is not, so the third line fails and the run
  // returns 1. What the first two lines did and printed stays.
  ASSERT_EQ(Run("name a\n  NAME b\n\tnot-a-comment-but-never-reached\n"), 1);
  EXPECT_EQ(Messages(), "Name set to: \"a\"\nName set to: \"b\"\nInvalid token on line 3\n");
  // "silent" with an argument is the keyword in another case; alone, only
  // the exact spelling counts.
  ASSERT_EQ(Run("silent please\n"), 0);
  EXPECT_EQ(settings_.silent, 1);
}

TEST_F(ScriptTest, ErrorsNameTheLineCountingEveryLineRead) {
  const std::string keywords =
      "the keywords are Name, Text, OutFile, DefaultDir, SetOutPath, AddFile, AddTree, ExecFile "
      "and Silent\n";
  struct Case {
    const char* script;
    const char* message;
    std::string explained;  // on standard error; null for a failure of another kind
  } cases[] = {
      {"# one\n; two\n   # three\n\n    \nBogus x\n", "Invalid token on line 6\n",
       "\"Bogus\" is not a keyword: " + keywords},
      {"\tName indented by a tab\n", "Invalid token on line 1\n",
       "A tab stands before \"Name\": indent a statement with spaces, or not at all\n"},
      {"Name\tseparated by a tab\n", "Invalid token on line 1\n",
       "A tab separates \"Name\" from its argument: write a space there\n"},
      {"OutFile\tsetup.exe\n", "Invalid token on line 1\n",
       "A tab separates \"OutFile\" from its argument: write a space there\n"},
      {"Name a\nName\n", "Invalid token on line 2\n",
       "\"Name\" needs its argument, a text, after a space\n"},
      {"silent\n", "Invalid token on line 1\n",
       "\"silent\" alone must be written \"Silent\", in that letter case\n"},
      {"SILENT\n", "Invalid token on line 1\n",
       "\"SILENT\" alone must be written \"Silent\", in that letter case\n"},
      {"  AdFile readme.txt\n", "Invalid token on line 1\n",
       "\"AdFile\" is not a keyword: did you mean AddFile?\n"},
      {"Silent\nAddFile no-such-file.txt\n", "AddFile failed on line 2 (file not found)\n", ""},
      {"\r\n\r\nFoo bar", "Invalid token on line 3\n", "\"Foo\" is not a keyword: " + keywords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), 1);
    const std::string messages = Messages();
    // Checked fatally, because the subtraction below is unsigned and would wrap around for an
    // output shorter than the message.
    ASSERT_GE(messages.size(), strlen(c.message));
    EXPECT_EQ(messages.substr(messages.size() - strlen(c.message)), c.message);
    // Standard error is compared only where a case gives its text; the AddFile case leaves the
    // string empty and is judged by its message alone.
    if (!c.explained.empty()) {
      EXPECT_EQ(err_, c.explained);
    }
  }
}

TEST_F(ScriptTest, ArgumentsAreTakenAsWrittenAndCutToTheirFields) {
  const std::string long_name(200, 'n');
  // Each value is longer than its field: 200 characters for a Name that keeps 127, and 300 for two
  // paths that keep 259. Cutting is no error, so the run still returns 0.
  ASSERT_EQ(Run("Name " + long_name + "\nText \"quoted\"\nOutFile " + std::string(300, 'o') +
                "\nDefaultDir " + std::string(300, 'd') + "\n"),
            0);
  EXPECT_EQ(std::string(settings_.name), long_name.substr(0, 127));
  // The confirmation already shows the cut value, and the warning follows it directly. The text is
  // searched for rather than compared whole because the other three statements print lines too.
  EXPECT_NE(Messages().find("Name set to: \"" + long_name.substr(0, 127) +
                            "\"\nWarning: the Name on line 1 is cut to its first 127 characters "
                            "(of 200): a Name holds 127 bytes\n"),
            std::string::npos)
      << Messages();
  EXPECT_STREQ(settings_.text, "\"quoted\"");
  EXPECT_EQ(strlen(settings_.out_file), 259u);
  EXPECT_EQ(strlen(settings_.default_dir), 259u);
  // The rest of every field is zero, as the writer stores fields whole.
  for (size_t i = 127; i < sizeof(settings_.name); ++i) EXPECT_EQ(settings_.name[i], 0);

  // Spaces alone give an empty argument, which Name accepts, while a bare "Name" with no space
  // behind it is an error. The 127 characters left by the run before must be gone as well.
  ASSERT_EQ(Run("Name   \n"), 0);
  EXPECT_STREQ(settings_.name, "");
  EXPECT_EQ(Messages(), "Name set to: \"\"\n");
}

TEST_F(ScriptTest, CrLfAndCrLfPairsAllEndALine) {
  // One script holds a CR, an LF, a CR LF and a last line without an end, and each of the four
  // statements must arrive apart from the others.
  ASSERT_EQ(Run("Name a\rText b\nOutFile c\r\nDefaultDir d"), 0);
  EXPECT_STREQ(settings_.name, "a");
  EXPECT_STREQ(settings_.text, "b");
  EXPECT_STREQ(settings_.out_file, "c");
  EXPECT_STREQ(settings_.default_dir, "d");
  // CR, then CR LF, then LF: three lines before the fourth.
  ASSERT_EQ(Run("\r\r\n\nBogus\r"), 1);
  EXPECT_EQ(Messages(), "Invalid token on line 4\n");
  // A script saved with CR line ends is read statement by statement, not
  // as one long Name.
  ASSERT_EQ(Run("Name x\rAddFile nothing-here.txt\r"), 1);
  EXPECT_EQ(Messages(), "Name set to: \"x\"\nAddFile failed on line 2 (file not found)\n");
  // Ctrl-Z ends the text, as Windows's text mode has it.
  ASSERT_EQ(Run("Name t\x1aName never\n"), 0);
  EXPECT_STREQ(settings_.name, "t");
}

TEST_F(ScriptTest, ALineLongerThanTheReaderHoldsIsRefusedWithItsNumber) {
  // 4093 bytes fit, whatever ends them; the tail of a longer line is
  // never taken for a statement.
  const std::string fits = "Name " + std::string(4093 - 5, 'a');
  // The limit leaves the line end out: "Name " is 5 bytes and 4088 letters make 4093, whether one
  // byte, two or none follow. The Name is then cut to its field as usual.
  for (const char* end : {"\n", "\r\n", "\r", ""}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    ASSERT_EQ(Run(fits + end), 0);
    EXPECT_EQ(strlen(settings_.name), 127u);
  }
  // 2 + 4092 + 6 bytes make 4100. The comment ends in a keyword that is valid alone, so a reader
  // that took up the rest of the line as a new one could come upon a statement.
  const std::string comment = "# " + std::string(4092, 'c') + "Silent";  // 4100 bytes
  ASSERT_EQ(Run("Name a\n\n" + comment + "\nName b\n"), 1);
  EXPECT_EQ(Messages(), "Name set to: \"a\"\nLine 3 is longer than 4093 bytes\n");
  // The flag is still clear, and the messages above hold nothing of "Name b": reading stops at the
  // long line, and neither its tail nor the lines after it are carried out.
  EXPECT_EQ(settings_.silent, 0);
  // 5 + 4089 bytes make 4094, one too many, and the end of the file comes right behind them. A
  // line without an end is measured like the others.
  ASSERT_EQ(Run("Name " + std::string(4094 - 5, 'a')), 1);
  EXPECT_EQ(Messages(), "Line 1 is longer than 4093 bytes\n");
  // The limit is in bytes, as the message says, in a UTF-8 script too,
  // where "\xC3\xA9" is one character.
  std::string accents;
  // 2044 characters of two bytes are 4088 bytes, and "Name " brings the line to 4093, just within
  // the limit.
  for (int i = 0; i < 2044; ++i) accents += "\xC3\xA9";
  ASSERT_EQ(Run("Name " + accents), 0);  // 4093 bytes, 2049 characters
  // Each two-byte character has become the single byte E9 before the field is filled, so the field
  // holds 127 whole characters and not 63 and a half.
  EXPECT_EQ(std::string(settings_.name), std::string(127, '\xE9'));
  // One more character makes 4095 bytes. The line would be far shorter once converted, but it is
  // measured as it stands in the script.
  ASSERT_EQ(Run("Name " + accents + "\xC3\xA9"), 1);
  EXPECT_EQ(Messages(), "Line 1 is longer than 4093 bytes\n");
}

TEST_F(ScriptTest, ANulByteInALineIsRefusedWithItsNumber) {
  // The scripts are built with explicit byte counts, because a string made from a plain literal
  // would end at its first NUL. The first one has 15 bytes: 13 up to "Name b", the NUL and the
  // "c".
  struct Case {
    std::string script, message;
  } cases[] = {
      {std::string("Name a\nName b\0c\n", 15), "Name set to: \"a\"\nLine 2 holds a NUL byte\n"},
      {std::string("# a comment \0\n", 14), "Line 1 holds a NUL byte\n"},
      {std::string("\0", 1), "Line 1 holds a NUL byte\n"},
      // A script saved as UTF-16.
      {std::string("N\0a\0m\0e\0 \0x\0\r\0\n\0", 16), "Line 1 holds a NUL byte\n"},
  };
  for (const Case& c : cases) {
    // PrintToString spells out the NUL bytes, so that the trace shows the script whole.
    SCOPED_TRACE(testing::PrintToString(c.script));
    ASSERT_EQ(Run(c.script), 1);
    EXPECT_EQ(Messages(), c.message);
    // The same hint goes out for every NUL byte, in a comment or in a statement, not just for text
    // that looks like UTF-16.
    EXPECT_EQ(err_,
              "A script saved as UTF-16 (\"Unicode\") holds NUL bytes: save it as UTF-8 or "
              "ANSI\n");
  }
}

// Only a CR directly followed by an LF counts as one line end, so "b\r\rc" holds an empty line
// between "b" and "c". The CR behind "last" completes that line, and the Ctrl-Z after it then ends
// the text without giving a line of its own.
TEST(ReadScriptLineTest, SplitsAtEveryLineEndAndStopsAtCtrlZ) {
  quib_test::StreamBytes* held = nullptr;
  FILE* f =
      quib_test::OpenBytesToRead(std::string("a\r\nb\r\rc\nlast\r") + "\x1a" + "gone\n", &held);
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  // One byte more than the longest line, for the terminating zero.
  char line[kScriptLineMax + 1];
  int result;
  while ((result = ReadScriptLine(f, line)) == kLineRead) lines.push_back(line);
  EXPECT_EQ(result, kScriptEnded);
  // The end is lasting: a second call must not go on behind the Ctrl-Z and return "gone".
  EXPECT_EQ(ReadScriptLine(f, line), kScriptEnded);
  fclose(f);
  quib_test::FreeStreamBytes(held);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c", "last"}));
}

// Slashes become backslashes, all separators at the front are dropped, and a backslash is added
// unless the path already ends in one. So three backslashes shrink to nothing and come out as one,
// the same as an empty argument, while "a" with two backslashes keeps both. A "-" at the front
// gives the empty path, whatever follows it.
TEST_F(ScriptTest, SetOutPathTable) {
  struct Case {
    const char* argument;
    const char* path;
  } cases[] = {
      {"Plugins", "Plugins\\"},
      {"\\Plugins\\Skins\\", "Plugins\\Skins\\"},
      {"-", ""},
      {"-x", ""},
      {"C:\\Temp", "C:\\Temp\\"},
      {"\\", "\\"},
      {"", "\\"},
      {"\\\\\\", "\\"},
      {"a\\\\", "a\\\\"},
      {"Skins/Neon", "Skins\\Neon\\"},
      {"/Plugins/Skins/", "Plugins\\Skins\\"},
      {"$VISDIR/x", "$VISDIR\\x\\"},
      {"/", "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    ASSERT_EQ(Run(std::string("SetOutPath ") + c.argument + "\n"), 0);
    EXPECT_EQ(Messages(), std::string("Output path set to: \"") + c.path + "\"\n");
  }
  // At the field's limit the path is cut so that its backslash still fits.
  char out_path[kPathFieldSize];
  SetOutputPath(out_path, std::string(300, 'p').c_str());
  // Of 300 characters 258 are kept, which with the backslash make 259.
  EXPECT_EQ(std::string(out_path), std::string(258, 'p') + "\\");
  // This path has 259 characters with its backslash already there, so it must come through neither
  // cut nor lengthened.
  SetOutputPath(out_path, (std::string(258, 'p') + "\\").c_str());
  EXPECT_EQ(std::string(out_path), std::string(258, 'p') + "\\");
}

TEST_F(ScriptTest, ExecFileWarningsAndTheListLimit) {
  // None of these lines stops the run. A command with "|" is left out, since that character
  // separates the entries, but an empty one is added and merely warned about.
  ASSERT_EQ(Run("ExecFile first\nExecFile a|b\nExecFile \nExecFile second\n"), 0);
  EXPECT_EQ(Messages(),
            "Post-install execute: \"first\"\n"
            "Warning: post-install execute command can not have '|' in it.\n"
            "Post-install execute: \"\"\n"
            "Warning: the ExecFile command on line 3 names no program: the installer starts "
            "nothing for it\n"
            "Post-install execute: \"second\"\n");
  EXPECT_STREQ(settings_.commands, "|first||second");

  // "|" plus 2,078 characters fills the list to 2,079: accepted. One more
  // character is refused with the length warning, even when it holds "|".
  InitMakerSettings(&settings_);
  const std::string fill(2078, 'c');
  // "x" would need two more characters, its separator and itself, with the list already full at
  // 2,079. The lone "|" gets the same warning, which shows that the length is checked before the
  // character.
  ASSERT_EQ(Run("ExecFile " + fill + "\nExecFile x\nExecFile |\n"), 0);
  EXPECT_EQ(strlen(settings_.commands), 2079u);
  EXPECT_EQ(Messages(), "Post-install execute: \"" + fill + "\"\n" +
                            "Warning: post-install execute command could not be added.\n"
                            "Warning: post-install execute command could not be added.\n");
  // The list is still full from the run above, and these settings have to start empty for the next
  // limit to mean anything.
  InitMakerSettings(&settings_);
  // With its separator this command would take 2,080 characters, one too many. It consists of
  // forbidden characters, yet the length warning is the one given.
  ASSERT_EQ(Run("ExecFile " + std::string(2079, '|') + "\n"), 0);
  EXPECT_EQ(Messages(), "Warning: post-install execute command could not be added.\n");
  EXPECT_STREQ(settings_.commands, "");
}

TEST_F(ScriptTest, AddFileWithWildcardsTakesFilesInSortedOrderAndSkipsDirectories) {
  files_.AddFolder("src/sub");
  files_.AddFile("src/b.txt", "bee");
  files_.AddFile("src/A.txt", "ay");
  files_.AddFile("src/c.dat", "not matched");
  files_.AddFile("src/sub/deep.txt", "not reached");
  // Patterns and folder names match in any letter case: "*.TXT" finds "b.txt", and "SRC" finds
  // "src". Adding the same files under two output paths makes four entries. The last pattern
  // matches the folder "sub" alone, which earns a warning and leaves the result at 0.
  ASSERT_EQ(Run("SetOutPath docs\nAddFile src\\*.TXT\nSetOutPath -\nAddFile SRC\\?.txt\n"
                "AddFile src\\su*\n"),
            0);
  // The size before each slash is read back from the table, so the test does not depend on how
  // well the data compress. The size after it is that of the contents: 2 for "ay", 3 for "bee".
  EXPECT_EQ(Messages(),
            "Output path set to: \"docs\\\"\n"
            "Added file 1: \"A.txt\" (" +
                std::to_string(table_.entries[0].compressed_size) +
                "/2 bytes)\n"
                "Added file 2: \"b.txt\" (" +
                std::to_string(table_.entries[1].compressed_size) +
                "/3 bytes)\n"
                "Output path set to: \"\"\n"
                "Added file 3: \"A.txt\" (" +
                std::to_string(table_.entries[2].compressed_size) +
                "/2 bytes)\n"
                "Added file 4: \"b.txt\" (" +
                std::to_string(table_.entries[3].compressed_size) +
                "/3 bytes)\n"
                "Warning: \"src\\su*\" on line 5 finds only folders, and AddFile adds files "
                "only: write \"AddTree src\\sub\" for every file below the first of them\n");
  ASSERT_EQ(table_.count, 4);
  EXPECT_STREQ(table_.entries[0].out_path, "docs\\");
  EXPECT_STREQ(table_.entries[2].out_path, "");
  EXPECT_EQ(Inflated(0), "ay");
  EXPECT_EQ(Inflated(1), "bee");
}

TEST_F(ScriptTest, SlashesSeparateDirectoriesAndAreStoredAsBackslashes) {
  files_.AddFolder("d/e");
  files_.AddFile("d/e/x.txt", "x");
  files_.AddFile("x.txt", "top");
  // The two AddFile lines name the same file, once with slashes only and once with mixed
  // separators and a wildcard. The "x.txt" at the top has other contents, so picking up the wrong
  // file would show.
  ASSERT_EQ(Run("OutFile out/setup.exe\nDefaultDir $PROGRAMFILES/Demo/\nSetOutPath Skins/Neon\n"
                "AddFile d/e/x.txt\nAddFile d\\e/*.txt\nExecFile tool.exe /s a/b\n"),
            0);
  EXPECT_STREQ(settings_.out_file, "out\\setup.exe");
  EXPECT_STREQ(settings_.default_dir, "$PROGRAMFILES\\Demo\\");
  // ExecFile is the exception: its slashes stay, because a command line uses them for options such
  // as "/s".
  EXPECT_STREQ(settings_.commands, "|tool.exe /s a/b");
  ASSERT_EQ(table_.count, 2);
  for (int i = 0; i < 2; ++i) {
    // The stored folder comes from SetOutPath alone; the "d/e" that led to the file does not enter
    // it.
    EXPECT_STREQ(table_.entries[i].out_path, "Skins\\Neon\\");
    EXPECT_STREQ(table_.entries[i].file_name, "x.txt");
    EXPECT_EQ(Inflated(i), "x");
  }
  EXPECT_EQ(Messages(),
            "Output file set to: \"out\\setup.exe\"\n"
            "Default install directory set to: \"$PROGRAMFILES\\Demo\\\"\n"
            "Output path set to: \"Skins\\Neon\\\"\n"
            "Added file 1: \"x.txt\" (9/1 bytes)\n"
            "Added file 2: \"x.txt\" (9/1 bytes)\n"
            "Post-install execute: \"tool.exe /s a/b\"\n");
}

TEST_F(ScriptTest, AddFileFailures) {
  files_.AddFolder("d");

  files_.AddFile("d/locked.txt", "held");
  // The file can be found but not opened, so this failure lacks the "(file not found)" that a
  // missing file gets.
  files_.Lock("d/locked.txt");
  ASSERT_EQ(Run("\n\nAddFile d\\locked.txt\n"), 1);
  EXPECT_NE(Messages().find("AddFile failed on line 3\n"), std::string::npos);
  // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
  // The rest of the explanation is left open.
  EXPECT_EQ(err_.rfind("AddFile: ", 0), 0u) << err_;
  EXPECT_EQ(table_.count, 0);
}

TEST_F(ScriptTest, StoredNameLimitIs259Characters) {
  files_.AddFile("ffff.txt", "f");
  // An output path of 251 characters (its backslash included) and an
  // 8-character name make 259: entered. One more character is refused,
  // with nothing on standard output, before the file is even opened.
  ASSERT_EQ(Run("SetOutPath " + std::string(250, 'p') + "\nAddFile ffff.txt\n"), 0);
  ASSERT_EQ(table_.count, 1);
  // 251 letters, the backslash and 8 characters of name make 260. The count checked next stays at
  // 1 because the entry of the first run is still in the table.
  ASSERT_EQ(Run("SetOutPath " + std::string(251, 'p') + "\nAddFile ffff.txt\n"), 1);
  EXPECT_EQ(table_.count, 1);
  EXPECT_EQ(err_.rfind("Tried the file \"ffff.txt\" in the current directory \"", 0), 0u) << err_;
  EXPECT_NE(err_.find("\": its stored name \"" + std::string(251, 'p') +
                      "\\ffff.txt\" would be longer than 259 characters\n"),
            std::string::npos)
      << err_;
  const std::string messages = Messages();
  // The expected message is 25 characters long with its line end. It is cut from the back because
  // the long SetOutPath line is printed ahead of it.
  EXPECT_EQ(messages.substr(messages.size() - 25), "AddFile failed on line 2\n");
}

// A pattern that finds folders and no file adds nothing, and says how to
// add the files of a folder; the run goes on.
TEST_F(ScriptTest, PatternsThatFindOnlyDirectoriesAddNothingAndSaySo) {
  files_.AddFolder("only/one");
  files_.AddFolder("only/two");
  files_.AddFolder("empty");
  files_.AddFolder("d/tools");
  files_.AddFile("d/x.txt", "x");
  // The advice depends on what was asked for. A folder named outright gets both AddFile with "\*"
  // and AddTree; a bare "*" points to the folder it searched; a narrower pattern points to the
  // first folder it found, so "only\t*" suggests "only\two". A pattern that finds nothing at all
  // gets no advice.
  struct Case {
    const char* line;
    const char* warning;
  } cases[] = {
      {"AddFile only\n",
       "Warning: \"only\" on line 1 is a folder, and AddFile adds files only: write \"AddFile "
       "only\\*\" for the files in it, or \"AddTree only\" for every file below it\n"},
      // The blank that the search drops is left out of the lines to write.
      {"AddFile only \n",
       "Warning: \"only\" on line 1 is a folder, and AddFile adds files only: write \"AddFile "
       "only\\*\" for the files in it, or \"AddTree only\" for every file below it\n"},
      {"AddFile only\\*\n",
       "Warning: \"only\\*\" on line 1 finds only folders, and AddFile adds files only: write "
       "\"AddTree only\" for every file below the folder\n"},
      {"AddFile only\\t*\n",
       "Warning: \"only\\t*\" on line 1 finds only folders, and AddFile adds files only: write "
       "\"AddTree only\\two\" for every file below the first of them\n"},
      {"AddFile o*\n",
       "Warning: \"o*\" on line 1 finds only folders, and AddFile adds files only: write "
       "\"AddTree only\" for every file below the first of them\n"},
      {"AddFile empty\\*.*\n",
       "Warning: \"empty\\*.*\" on line 1 finds no file, and AddFile added nothing\n"},
      {"AddFile d\\t*\n",
       "Warning: \"d\\t*\" on line 1 finds only folders, and AddFile adds files only: write "
       "\"AddTree d\\tools\" for every file below the first of them\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Run(c.line), 0);
    EXPECT_EQ(Messages(), c.warning);
    EXPECT_EQ(table_.count, 0);
    EXPECT_EQ(err_, "");
  }
  // A folder found beside a file is passed over as ever, without a word.
  ASSERT_EQ(Run("AddFile d\\*\n"), 0);
  EXPECT_EQ(Messages().find("Warning"), std::string::npos) << Messages();
  EXPECT_EQ(table_.count, 1);
}

// A tree's files come folder by folder, each folder's files before its
// subfolders, each in the order of a search; the folders below the tree's
// own stay in the stored names, below the output path.
TEST_F(ScriptTest, AddTreeAddsEveryFileBelowItsFolderInOneOrder) {
  // Folders sort without regard to case, so "sub" comes before "Sub2". Everything below "sub" is
  // finished first, which makes "d.txt", two levels down, the fourth file and "e.txt" the fifth.
  files_.AddFolder("t/sub/deep");
  files_.AddFolder("t/Sub2");
  files_.AddFolder("t/empty");
  // "hollow" has no file anywhere below it, so it counts as empty along with its "inner". Together
  // with "empty" that gives the 3 folders passed over.
  files_.AddFolder("t/hollow/inner");
  files_.AddFile("t/b.txt", "b");
  files_.AddFile("t/A.txt", "a");
  files_.AddFile("t/sub/c.txt", "c");
  files_.AddFile("t/sub/deep/d.txt", "d");
  files_.AddFile("t/Sub2/e.txt", "e");
  const std::string expected =
      "Added file 1: \"A.txt\" (9/1 bytes)\n"
      "Added file 2: \"b.txt\" (9/1 bytes)\n"
      "Added file 3: \"c.txt\" (9/1 bytes)\n"
      "Added file 4: \"d.txt\" (9/1 bytes)\n"
      "Added file 5: \"e.txt\" (9/1 bytes)\n";
  const char* const stored[][2] = {{"Plugins\\", "A.txt"},
                                   {"Plugins\\", "b.txt"},
                                   {"Plugins\\sub\\", "c.txt"},
                                   {"Plugins\\sub\\deep\\", "d.txt"},
                                   {"Plugins\\Sub2\\", "e.txt"}};
  // The folder as written, with a separator at its end, or a blank.
  for (const char* folder : {"t", "T\\", "t/", "t "}) {
    SCOPED_TRACE(folder);
    // Each entry owns its data, and a run only appends. The blocks are freed before the count goes
    // to zero, since nothing would lead to them afterwards; without the reset the second pass
    // would start at "Added file 6".
    for (int32_t i = 0; i < table_.count; ++i) free(table_.entries[i].data);
    table_.count = 0;
    ASSERT_EQ(Run(std::string("SetOutPath Plugins\nAddTree ") + folder + "\n"), 0) << out_;
    // The summary shows the folder as the search used it: the blank at the end is gone and a slash
    // has become a backslash, but the letter case stays as written.
    const std::string shown = std::string(folder) == "t " ? "t" : folder;
    EXPECT_EQ(Messages(), "Output path set to: \"Plugins\\\"\n" + expected + "Added tree \"" +
                              (shown == "t/" ? "t\\" : shown) +
                              "\": 5 files; passed over 3 empty folders and 0 links to folders\n");
    ASSERT_EQ(table_.count, 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_STREQ(table_.entries[i].out_path, stored[i][0]);
      EXPECT_STREQ(table_.entries[i].file_name, stored[i][1]);
    }
    EXPECT_EQ(Inflated(3), "d");
  }
}

TEST_F(ScriptTest, AddTreeCountsInTheSingularAndAnEmptyTreeIsNoError) {
  files_.AddFolder("one/f");
  files_.AddFile("one/f/x.txt", "x");
  // "none" itself counts beside its subfolder, hence the 2 in its summary, while "one" counts 0
  // because a file lies below it.
  files_.AddFolder("none/empty");
  ASSERT_EQ(Run("AddTree one\nAddTree none\n"), 0);
  EXPECT_EQ(Messages(),
            "Added file 1: \"x.txt\" (9/1 bytes)\n"
            "Added tree \"one\": 1 file; passed over 0 empty folders and 0 links to folders\n"
            "Added tree \"none\": 0 files; passed over 2 empty folders and 0 links to folders\n");
  ASSERT_EQ(table_.count, 1);
  // The path starts below the named folder: "one" is not part of it, and with no output path set
  // only "f\" remains.
  EXPECT_STREQ(table_.entries[0].out_path, "f\\");
}

TEST_F(ScriptTest, AddTreeFailures) {
  files_.AddFile("file.txt", "not a folder");
  files_.AddFolder("t/$WINDIR");
  files_.AddFolder("t/$SYSDIR");  // empty: nothing of it is stored
  files_.AddFile("t/$WINDIR/x.txt", "x");
  // The stored name would have 250 letters, a backslash, "abcdefghij\" and "x.txt": 250 + 1 + 11 +
  // 5 = 267 characters, though the output path alone would fit.
  files_.AddFolder("deep/abcdefghij");
  files_.AddFile("deep/abcdefghij/x.txt", "x");
  // Only the end of standard error is given for each case, because the text before it can contain
  // the current directory, which varies.
  struct Case {
    std::string script, messages, err_tail;
  } cases[] = {
      {"AddTree missing\n", "AddTree failed on line 1 (folder not found)\n",
       "\": it is not a folder that can be read\n"},
      {"\nAddTree file.txt\n", "AddTree failed on line 2 (folder not found)\n",
       "\": it is not a folder that can be read\n"},
      {"AddTree  \n", "AddTree failed on line 1 (folder not found)\n", "\": no folder is named\n"},
      {"AddTree " + std::string(259, 'd') + "\n", "AddTree failed on line 1 (folder not found)\n",
       "\": its path is longer than 259 characters\n"},
      {"AddTree t\n",
       "AddFile: \"$WINDIR\\x.txt\" holds \"$WINDIR\", which the installer would take for a path "
       "variable\nAddFile failed on line 1\n",
       ""},
      // The output path and the folders below the tree pass the field
      // together.
      {"SetOutPath " + std::string(250, 'p') + "\nAddTree deep\n",
       "Output path set to: \"" + std::string(250, 'p') + "\\\"\nAddFile failed on line 2\n",
       "\": its stored name \"" + std::string(250, 'p') +
           "\\abcdefghij\\x.txt\" would be longer than 259 characters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(Run(c.script), 1);
    EXPECT_EQ(Messages(), c.messages);
    // The size is checked first: for a shorter text the subtraction would wrap, and compare throws
    // on a start beyond the end. An empty tail accepts whatever was printed.
    EXPECT_TRUE(err_.size() >= c.err_tail.size() &&
                err_.compare(err_.size() - c.err_tail.size(), std::string::npos, c.err_tail) == 0)
        << err_;
    EXPECT_EQ(table_.count, 0);
  }
  // Run again to look at the start of the explanation. The folder is shown with the backslash that
  // was added to it.
  ASSERT_EQ(Run("AddTree missing\n"), 1);
  EXPECT_EQ(err_.rfind("Tried the folder \"missing\\\" in the current directory \"", 0), 0u)
      << err_;
}

// Found names may not hold a path variable, and no two stored names may
// differ only in letter case; the same name entered twice is entered twice.
TEST_F(ScriptTest, FoundNamesThatWindowsWouldTakeOtherwiseAreRefused) {
  files_.AddFolder("d");
  files_.AddFile("d/$INSTDIR", "i");
  files_.AddFile("d/$instdir.txt", "l");
  files_.AddFile("d/a$b.txt", "a");
  files_.AddFile("d/Index.html", "I");
  // Path variables are recognised in capitals only, so "$instdir.txt" is an ordinary name, and so
  // is one with a "$" that begins no variable. "Index.html" entered twice is no clash, as both
  // stored names are identical, and the table ends up with four entries.
  ASSERT_EQ(Run("AddFile d\\$instdir.txt\nAddFile d\\a$b.txt\nAddFile d\\Index.html\n"
                "AddFile d\\Index.html\n"),
            0)
      << out_;
  EXPECT_EQ(table_.count, 4);
  // "$INSTDIR" sorts to the front of the folder, so the run fails before a single file is reported
  // as added.
  ASSERT_EQ(Run("AddFile d\\*\n"), 1);
  EXPECT_EQ(Messages(),
            "AddFile: \"$INSTDIR\" holds \"$INSTDIR\", which the installer would take for a path "
            "variable\nAddFile failed on line 1\n");
  // A tree's names meet the names of other lines.
  files_.AddFolder("u/v");
  files_.AddFile("u/v/INDEX.HTML", "U");
  ASSERT_EQ(Run("SetOutPath v\nAddFile d\\Index.html\nSetOutPath -\nAddTree u\n"), 1);
  EXPECT_EQ(Messages().substr(Messages().find("AddFile: ")),
            "AddFile: \"v\\INDEX.HTML\" differs only in letter case from \"v\\Index.html\", added "
            "on line 2: Windows would install them as one file\nAddFile failed on line 4\n");
  ASSERT_EQ(Run("SetOutPath SUB\nAddFile d\\a$b.txt\nSetOutPath sub\n\nAddFile d\\a$b.txt\n"), 1);
  const std::string messages = Messages();
  EXPECT_EQ(messages.substr(messages.find("AddFile: ")),
            "AddFile: \"sub\\a$b.txt\" differs only in letter case from \"SUB\\a$b.txt\", added on "
            "line 2: Windows would install them as one file\nAddFile failed on line 5\n");
}

}  // namespace
}  // namespace quib
