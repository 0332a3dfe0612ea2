// Windows's name rules as text: how a name is resolved, what a search mask
// finds, and the one order of search results.
#include "maker/name_rules.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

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

// The folder beside which the Windows maker makes a new file for its
// output: a drive alone is the current folder of that drive.
TEST(NameRulesTest, TheFolderOfAWindowsPathMayBeADrive) {
  struct Case {
    const char* path;
    size_t expected;
  } cases[] = {
      {"setup.exe", 0},
      {"out\\setup.exe", 4},
      {"a/b\\setup.exe", 4},
      {"C:setup.exe", 2},
      {"C:\\setup.exe", 3},
      {"\\\\server\\share\\x.exe", 15},
      {"", 0},
      {"C", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowsFolderLength(c.path), c.expected) << c.path;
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

// What CheckWindowsName says of `name` in code page `code_page`: "held", or
// the device, or the character at fault.
std::string Verdict(const std::string& name, unsigned code_page = 1252, bool is_pattern = false) {
  NameFault fault;
  switch (CheckWindowsName(name.data(), name.size(), code_page, is_pattern, &fault)) {
    case kNameHeld:
      return "held";
    case kNameIsDevice:
      return std::string("device ") + fault.device;
    default:
      return std::string("holds ") + (char)fault.character;
  }
}

TEST(NameRulesTest, NamesThatWindowsKeepsForDevicesOrCannotHold) {
  struct Case {
    const char* name;
    const char* verdict;
  } cases[] = {
      {"NUL", "device NUL"},
      {"nul.txt", "device NUL"},
      {"Con", "device CON"},
      {"aux .x", "device AUX"},
      {"com1.tar.gz", "device COM1"},
      {"NUL.", "device NUL"},
      {"nul  ", "device NUL"},
      {"Lpt9", "device LPT9"},
      {"prn. .txt", "device PRN"},
      {"CONIN$", "device CONIN$"},
      {"conout$.log", "device CONOUT$"},
      {"nula", "held"},
      {" nul", "held"},
      {"com0", "held"},
      {"COM10", "held"},
      {"lpt", "held"},
      {"x.nul", "held"},
      {"conin", "held"},
      {"clock$", "held"},
      {"a:b", "holds :"},
      {"a|b", "holds |"},
      {"a\\b", "holds \\"},
      {"a/b", "holds /"},
      {"a*b", "holds *"},
      {"a?b", "holds ?"},
      {"a\"b", "holds \""},
      {"a<b", "holds <"},
      {"a>b", "holds >"},
      {"\x01", "holds \x01"},
      {"tab\there", "holds \t"},
      {"\x1f", "holds \x1f"},
      {"a;b=c,d[1]#~'$%&@!^ .x", "held"},
      {"\x7f\x80\xff", "held"},
      // A forbidden character is named before a device.
      {"nul:", "holds :"},
  };
  for (const Case& c : cases) EXPECT_EQ(Verdict(c.name), c.verdict) << c.name;
  // The name is taken to its length, not to a zero byte.
  NameFault fault;
  EXPECT_EQ(CheckWindowsName("nul.txt", 3, 1252, false, &fault), kNameIsDevice);
  EXPECT_EQ(CheckWindowsName("a:b", 1, 1252, false, &fault), kNameHeld);
  // A pattern's wildcards pass; the other characters do not, and no
  // wildcard names a device.
  EXPECT_EQ(Verdict("a*?<>\"", 1252, true), "held");
  EXPECT_EQ(Verdict("a|*", 1252, true), "holds |");
  EXPECT_EQ(Verdict("C:*.txt", 1252, true), "holds :");
  EXPECT_EQ(Verdict("nul*", 1252, true), "held");
  EXPECT_EQ(Verdict("nul.*", 1252, true), "device NUL");
  // 81 7C is a character of code page 932 (a minus sign), whose second byte
  // is no bar; a single byte 7C is one.
  EXPECT_EQ(Verdict("a\x81\x7C.txt", 932), "held");
  EXPECT_EQ(Verdict("a\x81\x7C.txt", 1252), "holds |");
  EXPECT_EQ(Verdict("\xB1|", 932), "holds |");  // a half-width katakana first
  EXPECT_EQ(Verdict("\x81", 932), "held");
}

TEST(NameRulesTest, EveryFolderOfAStoredNameIsHeldOrNamed) {
  struct Case {
    const char* out_path;
    const char* verdict;
    const char* folder;
  } cases[] = {
      {"", "held", ""},
      {"\\", "held", ""},
      {"Plugins\\", "held", ""},
      {"C:\\Temp\\", "held", ""},
      {"c:Temp\\", "held", ""},
      {"$VISDIR\\Skins\\", "held", ""},
      {"..\\x\\", "held", ""},
      {"CON\\", "device CON", "CON"},
      {"a\\nul.d\\b\\", "device NUL", "nul.d"},
      {"$VISDIR\\lpt1 \\", "device LPT1", "lpt1 "},
      {"x\\a:b\\", "holds :", "a:b"},
      {"1:\\x\\", "holds :", "1:"},
      {"x\\?\\", "holds ?", "?"},
      {"a\tb\\", "holds \t", "a\tb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out_path);
    NameFault fault;
    const int result = CheckWindowsPath(c.out_path, 1252, &fault);
    std::string verdict = result == kNameHeld       ? "held"
                          : result == kNameIsDevice ? std::string("device ") + fault.device
                                                    : std::string("holds ") + (char)fault.character;
    EXPECT_EQ(verdict, c.verdict);
    if (result != kNameHeld) {
      EXPECT_EQ(std::string(c.out_path + fault.start, fault.length), c.folder);
    }
  }
  // In code page 932, 81 7C inside a folder is a character.
  NameFault fault;
  EXPECT_EQ(CheckWindowsPath("\x81\x7C\\", 932, &fault), kNameHeld);
  EXPECT_EQ(CheckWindowsPath("\x81\x7C\\", 1252, &fault), kNameHoldsForbidden);
}

TEST(NameRulesTest, RefusalsNameTheNameAndWhatIsWrongWithIt) {
  struct Case {
    const char* name;
    bool stored;
    const char* message;
  } cases[] = {
      {"nul.txt", false, "AddFile: \"nul.txt\" is a name that Windows keeps for the device NUL\n"},
      {"a:b.txt", false,
       "AddFile: \"a:b.txt\" holds \":\" (U+003A), which Windows does not allow in a name\n"},
      {"a\x01"
       "b\x1f",
       false,
       "AddFile: \"a\\x01b\\x1F\" holds \"\\x01\" (U+0001), which Windows does not allow in a "
       "name\n"},
      {"x\\Con.d\\a.txt", true,
       "AddFile: the stored name \"x\\Con.d\\a.txt\" holds \"Con.d\", a name that Windows keeps "
       "for the device CON\n"},
      {"x\\a|b\\a.txt", true,
       "AddFile: the stored name \"x\\a|b\\a.txt\" holds \"|\" (U+007C), which Windows does not "
       "allow in a name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NameFault fault;
    if (c.stored) {
      // The output path is the stored name up to its last backslash.
      std::string out_path(c.name);
      out_path.resize(out_path.rfind('\\') + 1);
      ASSERT_NE(CheckWindowsPath(out_path.c_str(), 1252, &fault), kNameHeld);
    } else {
      ASSERT_NE(CheckWindowsName(c.name, strlen(c.name), 1252, false, &fault), kNameHeld);
    }
    char message[512];
    FormatWindowsNameRefusal(c.name, c.stored, &fault, message, sizeof(message));
    EXPECT_STREQ(message, c.message);
  }
  // A message that does not fit is cut, never written past its buffer.
  NameFault fault;
  CheckWindowsName("nul", 3, 1252, false, &fault);
  char small[16];
  FormatWindowsNameRefusal("nul", false, &fault, small, sizeof(small));
  EXPECT_STREQ(small, "AddFile: \"nul\" ");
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
