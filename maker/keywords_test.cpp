/*
 * Checks how a misspelled keyword is measured, matched and explained to the author of a script.
 * Two helpers turn strings into the pointer and length that the functions take. The first three
 * tests go from the bare edit distance, through the choice of the nearest keyword, to the exact
 * lookup. The last captures standard error and compares whole messages, so a change of wording
 * there must be made in its table too.
 */
#include "maker/keywords.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace quib {
namespace {

int Distance(const std::string& word, const char* keyword) {
  return KeywordDistance(word.data(), word.size(), keyword);
}

// Null becomes "-", which is no keyword, so one table can hold both hits and misses.
std::string Nearest(const std::string& word) {
  const Keyword* k = NearestKeyword(word.data(), word.size());
  return k == nullptr ? "-" : k->name;
}

TEST(KeywordsTest, DistanceCountsEditsAndSwapsWithoutCase) {
  struct Case {
    const char* word;
    const char* keyword;
    int distance;
  } cases[] = {
      {"AddFile", "AddFile", 0}, {"ADDFILE", "AddFile", 0},
      {"AdFile", "AddFile", 1},  {"AddFiles", "AddFile", 1},
      {"AddFlie", "AddFile", 1}, {"Nmae", "Name", 1},
      {"Slient", "Silent", 1},   {"Txet", "Text", 1},
      {"AddFlei", "AddFile", 2}, {"", "Name", 4},
      {"Name", "Text", 4},       {"SetOutputPath", "SetOutPath", 3},
      {"Bogus", "Name", 5},
  };
  // "AddFlei" is two edits from "AddFile": an "i" put in before the "l", and the last one removed.
  for (const Case& c : cases) {
    EXPECT_EQ(Distance(c.word, c.keyword), c.distance) << c.word << " " << c.keyword;
  }
  // Bytes beyond ASCII are compared as they are, and a word too long to be
  // a misspelling is not measured.
  EXPECT_EQ(Distance("N\xC3\xA4me", "Name"), 2);
  // One byte over the limit gives the cap, while the next line's word of exactly kMaxMisspelling
  // bytes is still measured: of 24 letters one matches the "a", three are replaced and 20 removed,
  // which makes 23.
  EXPECT_EQ(Distance(std::string(kMaxMisspelling + 1, 'a'), "Name"), kKeywordDistanceCap);
  EXPECT_EQ(Distance(std::string(kMaxMisspelling, 'a'), "Name"), (int)kMaxMisspelling - 1);
}

// The limit grows with the keyword: "SetOutputPath" is 3 edits from "SetOutPath", just within 1 +
// 10 / 4. "OutputFile" is 3 from "OutFile", over its 2, and passes only by letters in order, with
// 3 others where 4 may be. "Add" has too few letters to count as a beginning.
TEST(KeywordsTest, TheNearestKeywordIsOnlyNamedWhenItIsNear) {
  struct Case {
    const char* word;
    const char* nearest;
  } cases[] = {
      {"AdFile", "AddFile"},
      {"addfiles", "AddFile"},
      {"Nmae", "Name"},
      {"Nam", "Name"},
      {"Slient", "Silent"},
      {"Silnet", "Silent"},
      {"AddTre", "AddTree"},
      {"OutFle", "OutFile"},
      {"ExecFiles", "ExecFile"},
      {"SetOutputPath", "SetOutPath"},
      {"DefaultDirs", "DefaultDir"},
      {"Txt", "Text"},
      // Not near by edits, but the keyword's letters in order, or its start.
      {"OutputFile", "OutFile"},
      {"DefaultDirectory", "DefaultDir"},
      {"ExecuteFile", "ExecFile"},
      {"Exec", "ExecFile"},
      {"setout", "SetOutPath"},
      {"Add", "-"},
      {"Bogus", "-"},
      {"Foo", "-"},
      {"x", "-"},
      {"Readme", "-"},
      {"AddFile", "-"},
      {"Names", "Name"},
  };
  for (const Case& c : cases) EXPECT_EQ(Nearest(c.word), c.nearest) << c.word;
  // Where two keywords are as near, the one listed first.
  EXPECT_EQ(Nearest("Nexe"), "Name");
}

TEST(KeywordsTest, FindKeywordFoldsOnlyAsciiLetters) {
  const Keyword* k = FindKeyword("sEtOuTpAtH", 10);
  ASSERT_NE(k, nullptr);
  EXPECT_STREQ(k->name, "SetOutPath");
  EXPECT_EQ(FindKeyword("Names", 5), nullptr);
  // The length decides, not the terminating zero: 3 bytes of "Name" are no keyword, and 4 bytes of
  // "Names" are one.
  EXPECT_EQ(FindKeyword("Name", 3), nullptr);
  EXPECT_STREQ(FindKeyword("Names", 4)->name, "Name");
}

// The line that follows "Invalid token on line N" for each kind of line
// that is no statement: the word, and how to write it.
TEST(KeywordsTest, EveryInvalidTokenIsExplained) {
  struct Case {
    // Only a space splits the line, so a tab stays inside the word: "name", a tab and "My Package"
    // arrive as "name\tMy" and "Package".
    const char* word;
    const char* rest;
    const char* explained;
  } cases[] = {
      {"AdFile", "readme.txt", "\"AdFile\" is not a keyword: did you mean AddFile?\n"},
      {"Bogus", "",
       "\"Bogus\" is not a keyword: the keywords are Name, Text, OutFile, DefaultDir, SetOutPath, "
       "AddFile, AddTree, ExecFile and Silent\n"},
      {"OutFile\tsetup.exe", "",
       "A tab separates \"OutFile\" from its argument: write a space there\n"},
      {"name\tMy", "Package", "A tab separates \"name\" from its argument: write a space there\n"},
      {"Nmae\tMy", "Package", "\"Nmae\" is not a keyword: did you mean Name?\n"},
      {"Name=Demo", "",
       "\"Name=Demo\" is not a keyword: write a space between \"Name\" and its argument\n"},
      {"\tName", "Demo",
       "A tab stands before \"Name\": indent a statement with spaces, or not at all\n"},
      {"\t", "\tAddFile x",
       "A tab stands before \"AddFile\": indent a statement with spaces, or not at all\n"},
      {"\t\t", "", "The line holds a tab, which is no space: a blank line may hold spaces only\n"},
      {"Name", "", "\"Name\" needs its argument, a text, after a space\n"},
      {"ADDFILE", "", "\"ADDFILE\" needs its argument, a file pattern, after a space\n"},
      {"SetOutPath", "", "\"SetOutPath\" needs its argument, a directory, or -, after a space\n"},
      {"silent", "", "\"silent\" alone must be written \"Silent\", in that letter case\n"},
      {"SILENT", "", "\"SILENT\" alone must be written \"Silent\", in that letter case\n"},
      {"Silent\t", "", "A tab separates \"Silent\" from its argument: write a space there\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Capturing must start before the call and is ended by GetCapturedStderr, so each case sees
    // its own message alone.
    testing::internal::CaptureStderr();
    ExplainInvalidToken(c.word, c.rest);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.explained);
  }
}

}  // namespace
}  // namespace quib
