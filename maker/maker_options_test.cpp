// The maker's command lines, as one table: what each asks for.
#include "maker/maker_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quib {
namespace {

TEST(MakerOptionsTest, CommandLines) {
  struct Case {
    std::vector<const char*> args;
    int action, usage_of, json, force;
    const char *file, *dir;
  } cases[] = {
      {{"setup.qsc"}, kActionMake, kActionMake, 0, 0, "setup.qsc", nullptr},
      {{"-x.qsc"}, kActionMake, kActionMake, 0, 0, "-x.qsc", nullptr},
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
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("smidquib")};
    std::string line;
    for (const char* a : c.args) {
      argv.push_back(const_cast<char*>(a));
      line += std::string(a) + " ";
    }
    MakerOptions o;
    ParseMakerOptions((int)argv.size(), argv.data(), &o);
    EXPECT_EQ(o.action, c.action) << line;
    if (c.action == kActionUsage) {
      EXPECT_EQ(o.usage_of, c.usage_of) << line;
    }
    EXPECT_EQ(o.json, c.json) << line;
    EXPECT_EQ(o.force, c.force) << line;
    EXPECT_STREQ(o.file, c.file) << line;
    EXPECT_STREQ(o.dir, c.dir) << line;
  }
  EXPECT_STREQ(UsageOf(kActionMake), "Usage: smidquib QUIBscript.qsc\n");
  EXPECT_STREQ(UsageOf(kActionExtract), "Usage: smidquib --extract [--force] QUIBfile DIR\n");
}

}  // namespace
}  // namespace quib
