// The files and folders that an extraction makes, on each platform's own
// file system: below its folder only, by Windows's rules for names.
#include <gtest/gtest.h>
#include <errno.h>
#include <stdio.h>

#include <filesystem>
#include <string>

#include "maker/platform.h"
#include "tests/test_util.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

class PlatformExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = quib_test::MakeTempDir();
    ASSERT_EQ(OpenExtractRoot((base_ + "/out/deep/er").c_str(), &root_), 0);
  }

  // Creates `relative` below the root with `bytes`. Returns 0 or errno.
  int Create(const char* relative, const std::string& bytes, int replace = 0) {
    FILE* f = CreateExtractFile(&root_, relative, replace);
    if (f == nullptr) return errno;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return 0;
  }

  std::string At(const std::string& relative) const {
    return quib_test::ReadFile(base_ + "/out/deep/er/" + relative);
  }

  std::string base_;
  ExtractRoot root_;
};

TEST_F(PlatformExtractTest, FilesAndTheirFolders) {
  EXPECT_TRUE(fs::is_directory(base_ + "/out/deep/er"));
  EXPECT_EQ(Create("a.txt", "one"), 0);
  EXPECT_EQ(At("a.txt"), "one");
  EXPECT_EQ(Create("Plugins/Vis/b.dll", "two"), 0);
  EXPECT_EQ(At("Plugins/Vis/b.dll"), "two");
  // An existing file stays unless it is to be replaced.
  EXPECT_EQ(Create("a.txt", "new"), EEXIST);
  EXPECT_EQ(At("a.txt"), "one");
  EXPECT_EQ(Create("a.txt", "new!", 1), 0);
  EXPECT_EQ(At("a.txt"), "new!");
  EXPECT_EQ(Create("a.txt", "", 1), 0);
  EXPECT_EQ(At("a.txt"), "");
  // Names match in any case, as on Windows.
  EXPECT_EQ(Create("plugins/VIS/c.dll", "three"), 0);
  EXPECT_EQ(At("Plugins/Vis/c.dll"), "three");
  EXPECT_EQ(Create("PLUGINS/vis/B.DLL", "four"), EEXIST);
  // A folder is no file, and a file no folder.
  EXPECT_EQ(Create("Plugins", "x"), EACCES);
  EXPECT_EQ(Create("Plugins", "x", 1), EACCES);
  EXPECT_EQ(Create("a.txt/d.txt", "x"), ENOTDIR);
  RemoveExtractFile(&root_, "plugins/vis/c.dll");
  EXPECT_EQ(At("Plugins/Vis/c.dll"), "<missing>");
  // The root may exist already; a file in its place is refused.
  ExtractRoot again;
  EXPECT_EQ(OpenExtractRoot((base_ + "/out/deep/er").c_str(), &again), 0);
  EXPECT_EQ(OpenExtractRoot((base_ + "/out/deep/er/a.txt").c_str(), &again), ENOTDIR);
}

}  // namespace
}  // namespace quib
