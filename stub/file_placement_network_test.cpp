// CreateDirectories on network paths. Wine serves \\server\share from the
// prefix's dosdevices\unc folder, where CreateDirectoryA would make a
// missing server or share as readily as any folder: so a server and share
// that stay missing show that they were left alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "stub/file_placement.h"
#include "tests/stub_test_util.h"

namespace quib {
namespace {

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class NetworkPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* prefix = getenv("WINEPREFIX");
    ASSERT_NE(prefix, nullptr) << "runs in a Wine prefix only";
    unc_ = std::string("Z:") + prefix + "\\dosdevices\\unc";
    for (char& c : unc_) {
      if (c == '/') c = '\\';
    }
    created_unc_ = CreateDirectoryA(unc_.c_str(), nullptr) != 0;
    ASSERT_TRUE(Exists(unc_));
  }
  void TearDown() override {
    const char* const dirs[] = {"\\qsrv\\qshr\\sub\\deep", "\\qsrv\\qshr\\sub", "\\qsrv\\qshr",
                                "\\qsrv"};
    for (const char* d : dirs) RemoveDirectoryA((unc_ + d).c_str());
    if (created_unc_) RemoveDirectoryA(unc_.c_str());
  }

  std::string unc_;
  bool created_unc_ = false;
};

TEST_F(NetworkPathTest, DirectoriesBelowAnExistingShareAreCreated) {
  ASSERT_TRUE(CreateDirectoryA((unc_ + "\\qsrv").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((unc_ + "\\qsrv\\qshr").c_str(), nullptr));
  CreateDirectories("\\\\qsrv\\qshr\\sub\\deep");
  EXPECT_TRUE(Exists("\\\\qsrv\\qshr\\sub\\deep"));
  EXPECT_TRUE(Exists(unc_ + "\\qsrv\\qshr\\sub\\deep"));
}

TEST_F(NetworkPathTest, ServerAndShareAreNeverCreated) {
  CreateDirectories("\\\\qsrv\\qshr\\sub\\deep");
  EXPECT_FALSE(Exists(unc_ + "\\qsrv"));
  ASSERT_TRUE(CreateDirectoryA((unc_ + "\\qsrv").c_str(), nullptr));
  CreateDirectories("\\\\qsrv\\qshr\\sub");
  EXPECT_FALSE(Exists(unc_ + "\\qsrv\\qshr"));
}

}  // namespace
}  // namespace quib
