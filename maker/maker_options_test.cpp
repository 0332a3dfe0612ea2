// The maker's command lines, as one table: what each asks for.
#include "maker/maker_options.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

namespace quib {
namespace {

// Each row is parsed afresh and compared field by field, refused lines included. Those still
// report what was read before the refusal: in "--list --verify a.exe" the second action makes the
// line misplaced, yet the first one stays as the usage to show.
TEST(MakerOptionsTest, CommandLines) {
  struct Case {
    std::vector<const char*> args;
    // For a line that is understood, usage_of is not compared, so its value in those rows has no
    // effect.
    int action, usage_of, json, force;
    // The file is the first name even when the count is wrong, as "a.qsc" is for two scripts. The
    // dir is filled for --extract alone, so the second name of any other line leaves it null.
    const char *file, *dir;
  } cases[] = {
      {{"setup.qsc"}, kActionMake, kActionMake, 0, 0, "setup.qsc", nullptr},
      {{"--", "-x.qsc"}, kActionMake, kActionMake, 0, 0, "-x.qsc", nullptr},
      {{"-"}, kActionMake, kActionMake, 0, 0, "-", nullptr},
      {{"--", "--list"}, kActionMake, kActionMake, 0, 0, "--list", nullptr},
      {{"-h"}, kActionHelp, 0, 0, 0, nullptr, nullptr},
      {{"--help"}, kActionHelp, 0, 0, 0, nullptr, nullptr},
      {{"--version"}, kActionVersion, 0, 0, 0, nullptr, nullptr},
      {{"--list", "a.exe"}, kActionList, kActionList, 0, 0, "a.exe", nullptr},
      {{"--list", "--json", "a.exe"}, kActionList, kActionList, 1, 0, "a.exe", nullptr},
      {{"a.exe", "--json", "--list"}, kActionList, kActionList, 1, 0, "a.exe", nullptr},
      {{"--list", "--", "--json"}, kActionList, kActionList, 0, 0, "--json", nullptr},
      {{"--verify", "a.exe"}, kActionVerify, kActionVerify, 0, 0, "a.exe", nullptr},
      {{"--extract", "a.exe", "out"}, kActionExtract, kActionExtract, 0, 0, "a.exe", "out"},
      {{"--extract", "--force", "a.exe", "out"},
       kActionExtract,
       kActionExtract,
       0,
       1,
       "a.exe",
       "out"},
      {{"--extract", "a.exe", "out", "--force"},
       kActionExtract,
       kActionExtract,
       0,
       1,
       "a.exe",
       "out"},
      // Not understood.
      {{}, kActionUsage, kActionMake, 0, 0, nullptr, nullptr},
      {{"a.qsc", "b.qsc"}, kActionUsage, kActionMake, 0, 0, "a.qsc", nullptr},
      {{"--json", "a.qsc"}, kActionUsage, kActionMake, 1, 0, "a.qsc", nullptr},
      {{"--force", "a.qsc"}, kActionUsage, kActionMake, 0, 1, "a.qsc", nullptr},
      {{"--help", "a.qsc"}, kActionUsage, kActionMake, 0, 0, "a.qsc", nullptr},
      {{"--list", "-h"}, kActionUsage, kActionList, 0, 0, nullptr, nullptr},
      {{"--version", "--list", "a.exe"}, kActionUsage, kActionList, 0, 0, "a.exe", nullptr},
      {{"--list", "--", "-h"}, kActionList, kActionList, 0, 0, "-h", nullptr},
      {{"--list"}, kActionUsage, kActionList, 0, 0, nullptr, nullptr},
      {{"--list", "a.exe", "b.exe"}, kActionUsage, kActionList, 0, 0, "a.exe", nullptr},
      {{"--list", "--force", "a.exe"}, kActionUsage, kActionList, 0, 1, "a.exe", nullptr},
      {{"--verify"}, kActionUsage, kActionVerify, 0, 0, nullptr, nullptr},
      {{"--verify", "--json", "a.exe"}, kActionUsage, kActionVerify, 1, 0, "a.exe", nullptr},
      {{"--extract", "a.exe"}, kActionUsage, kActionExtract, 0, 0, "a.exe", nullptr},
      {{"--extract", "--json", "a.exe", "out"}, kActionUsage, kActionExtract, 1, 0, "a.exe", "out"},
      {{"--list", "--verify", "a.exe"}, kActionUsage, kActionList, 0, 0, "a.exe", nullptr},
      {{"--list", "--list", "a.exe"}, kActionUsage, kActionList, 0, 0, "a.exe", nullptr},
      // What begins with "-" and is no option, before "--".
      {{"-x.qsc"}, kActionUsage, kActionMake, 0, 0, nullptr, nullptr},
      {{"--list", "-v", "a.exe"}, kActionUsage, kActionList, 0, 0, "a.exe", nullptr},
      {{"-c", "pkg", "a.qsc"}, kActionUsage, kActionMake, 0, 0, "pkg", nullptr},
  };
  for (const Case& c : cases) {
    // The parser starts at index 1, so the program's name must come first; an empty row then gives
    // an argc of 1 and no names.
    std::vector<char*> argv{const_cast<char*>("smidquib")};
    std::string line;
    for (const char* a : c.args) {
      argv.push_back(const_cast<char*>(a));
      line += std::string(a) + " ";
    }
    // Needs no initial value, because ParseMakerOptions zeroes the whole struct before it reads an
    // argument.
    MakerOptions o;
    ParseMakerOptions((int)argv.size(), argv.data(), &o);
    EXPECT_EQ(o.action, c.action) << line;
    if (c.action == kActionUsage) {
      EXPECT_EQ(o.usage_of, c.usage_of) << line;
    }
    // The flags are kept as read, whether or not they suit the action: "--json a.qsc" is refused,
    // but json is 1.
    EXPECT_EQ(o.json, c.json) << line;
    EXPECT_EQ(o.force, c.force) << line;
    // EXPECT_STREQ takes two null pointers as equal and null as different from any text, so
    // nullptr in a row demands that no name was stored.
    EXPECT_STREQ(o.file, c.file) << line;
    EXPECT_STREQ(o.dir, c.dir) << line;
  }
  EXPECT_STREQ(UsageOf(kActionMake), "Usage: smidquib QUIBscript.qsc\n");
}

// The parsed line of `args`.
MakerOptions Parse(std::vector<const char*> args) {
  // The vector is the function's own copy, so a caller can parse the same list again without a
  // second program name in it.
  args.insert(args.begin(), "smidquib");
  MakerOptions o;
  // The options keep the argument pointers themselves, not places in this vector, so they stay
  // valid after it is gone as long as the texts do.
  ParseMakerOptions((int)args.size(), const_cast<char**>(args.data()), &o);
  return o;
}

TEST(MakerOptionsTest, FoldersToRunInAndTheMistakesOfALine) {
  // -C anywhere before "--", as often as need be, in their order; what is
  // left is read as without them.
  MakerOptions o = Parse({"-C", "a", "--list", "-C", "b c", "x.exe", "-C", "-C"});
  // The folders are taken out first, which leaves "--list x.exe" for the second pass.
  EXPECT_EQ(o.action, kActionList);
  EXPECT_STREQ(o.file, "x.exe");
  // Stops the test here if the count is off, before the entries are read.
  ASSERT_EQ(o.folder_count, 3);
  EXPECT_STREQ(o.folders[0], "a");
  EXPECT_STREQ(o.folders[1], "b c");
  // Whatever follows -C is its folder, even another "-C", so the last pair names a folder of that
  // name.
  EXPECT_STREQ(o.folders[2], "-C");
  for (const char* alone : {"-h", "--help", "--version"}) {
    // With the pair removed one argument is left, so the option still counts as standing alone.
    o = Parse({"-C", "pkg", alone});
    EXPECT_EQ(o.action, strcmp(alone, "--version") == 0 ? kActionVersion : kActionHelp) << alone;
    EXPECT_EQ(o.folder_count, 1);
  }
  // After "--" both words are names, two where one is wanted; a wrong count of names has no
  // mistake of its own.
  o = Parse({"--", "-C", "pkg"});
  EXPECT_EQ(o.action, kActionUsage);
  EXPECT_EQ(o.folder_count, 0);
  EXPECT_EQ(o.mistake, kUsageOnly);
  o = Parse({"setup.qsc", "-C"});
  EXPECT_EQ(o.action, kActionUsage);
  EXPECT_EQ(o.mistake, kUsageFolderMissing);
  std::vector<const char*> many;
  // The bound is inclusive to give 17 pairs, one more than fits. Erasing the first pair further
  // down leaves exactly 16, which must pass.
  for (int i = 0; i <= kMaxFolderChanges; ++i) {
    many.push_back("-C");
    many.push_back(".");
  }
  many.push_back("setup.qsc");
  EXPECT_EQ(Parse(many).mistake, kUsageTooManyFolders);
  many.erase(many.begin(), many.begin() + 2);
  EXPECT_EQ(Parse(many).action, kActionMake);
  EXPECT_EQ(Parse(many).folder_count, kMaxFolderChanges);
  // The first unknown option is named.
  o = Parse({"setup.qsc", "--verbose", "-q"});
  EXPECT_EQ(o.action, kActionUsage);
  EXPECT_EQ(o.mistake, kUsageUnknownOption);
  // A later unknown option, here "-q", does not replace the first.
  EXPECT_STREQ(o.unknown, "--verbose");
  o = Parse({"a.qsc", "b.qsc"});
  EXPECT_EQ(o.mistake, kUsageOnly);
  EXPECT_EQ(Parse({}).mistake, kUsageOnly);
  EXPECT_STREQ(UsageOf(kActionExtract), "Usage: smidquib --extract [--force] QUIBfile DIR\n");
}

}  // namespace
}  // namespace quib
