// Windows's name rules as text: how a name is resolved, what a search mask
// finds, and the one order of search results.
#include "maker/name_rules.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace quib {
namespace {

// Whether a search for `mask` finds `name`, from the mask as a script
// writes it to the match.
bool Finds(const char* mask, const char* name) {
  char normalized[300], expression[300];
  if (NormalizeWindowsPath(mask, kNameForSearch, normalized, sizeof(normalized)) != kPathOk) {
    return false;
  }
  return PrepareSearchExpression(normalized, expression, sizeof(expression)) &&
         MatchesExpression(expression, name);
}

TEST(NameRulesTest, SearchMasksFollowTheDosWildcards) {
  struct Case {
    const char* mask;
    const char* name;
    bool found;
  } cases[] = {
      // "?" takes one character, but no period, and nothing at a period or
      // at the end of the name.
      {"a?", "a", true},
      {"a?", "ab", true},
      {"a?", "abc", false},
      {"?", ".", false},
      {"??", "..", false},
      {"11_?t*x", "11_.txx", false},
      {"11_?t*x", "11_xtx", true},
      {"a??.*", "a.one", true},
      {"a??.*", "abc.txt", true},
      {"a??.*", "abcd.txt", false},
      {"????????.???", "abc.txt", true},
      {"????????.???", "abcdefghi.txt", false},
      {"?.?", "a", true},
      {"a.?", "a", true},
      {"a.?", "a.bc", false},
      {"*?", "a", true},
      {"*?", "ab", true},
      // A "." before a wildcard may also be the end of the name.
      {"a.*", "a", true},
      {"a.*", "a.b.c", true},
      {"a*.*", "ab", true},
      {"a*.*", "ba", false},
      // "*" and "*.*" find every name; a final "*." only names without an
      // extension.
      {"*", ".hid", true},
      {"*.*", "noext", true},
      {"*.", "noext", true},
      {"*.", "a.b", false},
      {"*.", "a.b.c", false},
      {"*.", ".hid", false},
      {"a*.", "ab", true},
      {"a*.", "ab.c", false},
      // Other characters match themselves, letters in either case; the
      // extension is matched whole.
      {"*.TXT", "x.txt", true},
      {"*.txt", "a.b.txt", true},
      {"*.txt", "x.txtx", false},
      {"ABC", "abc", true},
      {"abc", "abd", false},
      // Trailing blanks and periods of the mask are dropped, except the
      // period of a final "*.".
      {"abc.txt ", "abc.txt", true},
      {"abc.txt.", "abc.txt", true},
      {"abc. . ", "abc", true},
      {"a* ", "ab", true},
      {"*. ", "noext", true},
      {"*. ", "a.b", false},
      {"*..", "a.b", false},
      // A wildcard takes a whole UTF-8 character; other characters match
      // their bytes exactly.
      {"caf?.txt", "caf\xC3\xA9.txt", true},
      {"caf??.txt", "caf\xC3\xA9.txt", true},
      {"?.txt", "\xE6\x97\xA5.txt", true},
      {"??.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", true},
      {"?.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", false},
      {"\xE6\x97\xA5*", "\xE6\x97\xA5\xE6\x9C\xAC.txt", true},
      {"\xE6\x97\xA6*", "\xE6\x97\xA5.txt", false},
      {"*\xC3\xA9.txt", "caf\xC3\xA9.txt", true},
      {"*\xC3\x89.txt", "caf\xC3\xA9.txt", false},  // no case beyond ASCII
      // Bytes that are no UTF-8 are characters of their own.
      {"caf?.txt", "caf\xE9.txt", true},
      {"caf?.txt", "caf\xC3.txt", true},
      {"* .", "a.b", true},
      // The DOS wildcards themselves, as a mask may spell them.
      {"a<", "ab", true},
      {"a<", "ab.c", false},
      {"a>", "a", true},
      {"a\"b", "a.b", true},
      {"a\"b", "ab", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Finds(c.mask, c.name), c.found) << "\"" << c.mask << "\" on \"" << c.name << "\"";
  }
}

TEST(NameRulesTest, PathsAreResolvedAsWindowsDoes) {
  struct Case {
    const char* path;
    int mode;
    int result;
    const char* normalized;
  } cases[] = {
      {"sub\\in ", kNameForOpen, kPathOk, "sub/in"},
      {"sub\\in. .", kNameForOpen, kPathOk, "sub/in"},
      {"a/b\\\\c", kNameForOpen, kPathOk, "a/b/c"},
      {"sub.\\in", kNameForOpen, kPathOk, "sub/in"},
      {"sub..\\in", kNameForOpen, kPathOk, "sub../in"},
      {"sub \\in", kNameForOpen, kPathOk, "sub /in"},
      {" lead", kNameForOpen, kPathOk, " lead"},
      {"nope\\..\\abc", kNameForOpen, kPathOk, "abc"},
      {"a\\..\\..\\x", kNameForOpen, kPathOk, "../x"},
      {"..\\..\\x", kNameForOpen, kPathOk, "../../x"},
      {"\\..\\x", kNameForOpen, kPathOk, "/x"},
      {"\\a\\.\\b", kNameForOpen, kPathOk, "/a/b"},
      {"abc\\", kNameForOpen, kPathOk, "abc/"},
      {"abc\\...", kNameForOpen, kPathOk, "abc/"},
      {"\\", kNameForOpen, kPathOk, "/"},
      {".", kNameForOpen, kPathOk, "."},
      {"a\\..", kNameForOpen, kPathOk, "."},
      {"x*.", kNameForOpen, kPathOk, "x*"},
      {"", kNameForOpen, kPathNamesNothing, ""},
      {"...", kNameForOpen, kPathOk, "./"},
      {"  ", kNameForOpen, kPathOk, "./"},
      {"dir\\*. ", kNameForSearch, kPathOk, "dir/*."},
      {"dir\\*..", kNameForSearch, kPathOk, "dir/*."},
      {"dir\\* .", kNameForSearch, kPathOk, "dir/*"},
      {"dir\\a.", kNameForSearch, kPathOk, "dir/a"},
  };
  for (const Case& c : cases) {
    char out[64] = "untouched";
    EXPECT_EQ(NormalizeWindowsPath(c.path, c.mode, out, sizeof(out)), c.result) << c.path;
    if (c.result == kPathOk) {
      EXPECT_STREQ(out, c.normalized) << c.path;
    }
  }
  // Nothing is written past the buffer: a result that does not fit is
  // refused, one that just fits is taken.
  char small[8];
  EXPECT_EQ(NormalizeWindowsPath("abcdefgh", kNameForOpen, small, sizeof(small)), kPathTooLong);
  EXPECT_EQ(NormalizeWindowsPath("a\\b\\c\\d ", kNameForOpen, small, sizeof(small)), kPathOk);
  EXPECT_STREQ(small, "a/b/c/d");
  EXPECT_EQ(NormalizeWindowsPath("a\\b\\c\\d\\", kNameForOpen, small, sizeof(small)), kPathTooLong);
}

TEST(NameRulesTest, TheDirectoryPartEndsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* separators;
    size_t expected;
  };
  const Case cases[] = {
      {"", "\\", 0},       {"name.txt", "\\", 0}, {"\\name.txt", "\\", 1}, {"a\\b\\c.txt", "\\", 4},
      {"a\\b\\", "\\", 4}, {"a/b\\c/d", "\\", 4}, {"a/b\\c/d", "\\/", 6},  {"C:name", "\\/", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryLength(c.path, c.separators), c.expected) << c.path;
  }
}

TEST(NameRulesTest, ForbiddenCharactersAndWildcards) {
  for (char c : std::string("*?<>\"|\x01\x1f")) EXPECT_TRUE(IsForbiddenInName(c)) << (int)c;
  for (char c : std::string("a. _~:-[]")) EXPECT_FALSE(IsForbiddenInName(c)) << c;
  EXPECT_TRUE(HasWildcards("a>"));
  EXPECT_TRUE(HasWildcards("*.txt"));
  EXPECT_FALSE(HasWildcards("plain name.txt "));
  EXPECT_FALSE(HasWildcards("a|b"));
}

TEST(NameRulesTest, FoundNamesSortWithLettersFoldedThenByBytes) {
  std::vector<std::string> names = {"b",  "a.TXT", "B c.txt", "_x", "Z", "a",
                                    "ab", "aB",    "AB",      "Ab", "[", "`"};
  std::vector<const char*> order;
  for (const std::string& n : names) order.push_back(n.c_str());
  qsort(order.data(), order.size(), sizeof(const char*), [](const void* a, const void* b) {
    return CompareFoundNames(*static_cast<const char* const*>(a),
                             *static_cast<const char* const*>(b));
  });
  std::string joined;
  for (const char* n : order) joined += std::string(n) + "|";
  EXPECT_EQ(joined, "a|a.TXT|AB|Ab|aB|ab|b|B c.txt|Z|[|_x|`|");
}

TEST(NameRulesTest, NamesAreTheSameApartFromTheCaseOfAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Read Me.TXT", "read me.txt", true},
      {"", "", true},
      {"a", "ab", false},  // a prefix is not the name
      {"ab", "a", false},
      {"[", "{", false},  // only letters fold: 0x5B and 0x7B differ by 0x20 too
      {"@", "`", false},
      {"\xc4", "\xe4", false},  // no letter of the code page folds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

// The path variables are found as the installer finds them: at any "$",
// byte for byte, with nothing required after the name.
TEST(NameRulesTest, PathVariablesAreFoundAsTheInstallerFindsThem) {
  struct Case {
    const char* text;
    const char* variable;  // null: none
  } cases[] = {
      {"$SYSDIR.ini", "$SYSDIR"},
      {"$INSTDIR", "$INSTDIR"},
      {"$WINDIR", "$WINDIR"},
      {"a$PROGRAMFILESb", "$PROGRAMFILES"},
      {"$$DESKTOP", "$DESKTOP"},
      {"x$VISDIRy$DSPDIR", "$VISDIR"},
      {"sub\\$DSPDIR\\a.dll", "$DSPDIR"},
      {"$instdir.txt", nullptr},
      {"$InstDir", nullptr},
      {"a$b.txt", nullptr},
      {"$INSTDI", nullptr},
      {"$", nullptr},
      {"", nullptr},
      {"no dollar", nullptr},
  };
  for (const Case& c : cases) {
    const char* found = FindPathVariable(c.text);
    if (c.variable == nullptr) {
      EXPECT_EQ(found, nullptr) << c.text;
    } else {
      EXPECT_STREQ(found, c.variable) << c.text;
    }
  }
  EXPECT_STREQ(PathVariableAt("$WINDIR\\x"), "$WINDIR");
  EXPECT_EQ(PathVariableAt("x$WINDIR"), nullptr);
}

}  // namespace
}  // namespace quib
