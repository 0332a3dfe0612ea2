// The installer writing onto a drive that is full (Q:, a small tmpfs that
// the test run's fixture mounts) asks to abort, retry or ignore instead of
// leaving a short file behind as placed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace {

const char kInstallDir[] = "Q:\\inst";

class FullDiskInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetDriveTypeA("Q:\\") == DRIVE_NO_ROOT_DIR) {
      GTEST_SKIP() << "no drive Q: (the full-disk fixture needs root)";
    }
    dir_ = quib_test::MakeTempDir();
    quib_test::PackageSpec spec;
    spec.name = "Full Disk";
    spec.silent = 1;
    spec.default_dir = kInstallDir;
    // Incompressible and four times the drive, then a small file.
    spec.files = {{"big.bin", quib_test::NoiseBytes(1 << 20, 5)}, {"after.txt", "placed after"}};
    setup_ = dir_ + "\\setup.exe";
    quib_test::WriteFile(setup_, quib_test::MakePackage(spec, dir_));
  }
  void TearDown() override {
    DeleteFileA("Q:\\inst\\big.bin");
    DeleteFileA("Q:\\inst\\after.txt");
    RemoveDirectoryA(kInstallDir);
  }
  std::string dir_, setup_;
};

const char kCannotWrite[] =
    "Couldn't open the file:\n\t\"Q:\\inst\\big.bin\"\nfor writing. \n\nHit \"abort\" to cancel "
    "installation, \"retry\" to \ntry writing this file again, or \"ignore\" to skip this file.";

TEST_F(FullDiskInstallTest, IgnoreLeavesNoShortFileAndGoesOn) {
  std::vector<quib_test::Box> boxes;
  int retries = 1;
  const int rc = quib_test::RunAnswering(
      "\"" + setup_ + "\"", "",
      [&](const quib_test::Box&) { return retries-- > 0 ? IDRETRY : IDIGNORE; }, &boxes);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(boxes.size(), 2u);  // the retry fails again: still no room
  for (const quib_test::Box& b : boxes) {
    EXPECT_EQ(b.text, kCannotWrite);
    EXPECT_EQ(b.caption, "Error Installing");
    EXPECT_TRUE(b.has_abort && b.has_retry && b.has_ignore);
  }
  EXPECT_EQ(GetFileAttributesA("Q:\\inst\\big.bin"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(quib_test::ReadFile("Q:\\inst\\after.txt"), "placed after");
}

TEST_F(FullDiskInstallTest, AbortEndsTheInstallation) {
  std::vector<quib_test::Box> boxes;
  const int rc = quib_test::RunAnswering(
      "\"" + setup_ + "\"", "",
      [](const quib_test::Box& b) { return b.has_abort ? IDABORT : IDOK; }, &boxes);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kCannotWrite);
  EXPECT_EQ(boxes[1].text, "Installation aborted\n\n(Installation failed)");
  EXPECT_EQ(boxes[1].caption, "Full Disk");
  EXPECT_EQ(GetFileAttributesA("Q:\\inst\\big.bin"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA("Q:\\inst\\after.txt"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
