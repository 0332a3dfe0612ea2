// The installer writing onto a drive that is full (Q:, a small tmpfs that
// the test run's fixture mounts) asks to abort, retry or ignore instead of
// leaving a short file behind as placed, and never loses the file that it
// was to replace.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "stub/exit_codes.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

const char kInstallDir[] = "Q:\\inst";
const char kOldBytes[] = "the old big.bin, as the last install left it";

class FullDiskInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetDriveTypeA("Q:\\") == DRIVE_NO_ROOT_DIR) {
      GTEST_SKIP() << "no drive Q: (the full-disk fixture needs root)";
    }
    dir_ = quib_test::MakeTempDir();
    CreateDirectoryA(kInstallDir, nullptr);
  }
  void TearDown() override {
    for (const std::string& name : Left()) DeleteFileA(("Q:\\inst\\" + name).c_str());
    RemoveDirectoryA(kInstallDir);
    DeleteFileA("Q:\\filler.bin");
  }

  // Writes the silent QUIBfile of `files` and returns its path.
  std::string Package(const std::vector<quib_test::PackagedFile>& files) {
    quib_test::PackageSpec spec;
    spec.name = "Full Disk";
    spec.silent = 1;
    spec.default_dir = kInstallDir;
    spec.files = files;
    const std::string setup = dir_ + "\\setup" + std::to_string(++serial_) + ".exe";
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    return setup;
  }

  // Incompressible and four times the drive, then a small file.
  std::string TooBig() {
    return Package({{"big.bin", quib_test::NoiseBytes(1 << 20, 5)}, {"after.txt", "placed after"}});
  }

  // The names in the install directory.
  static std::vector<std::string> Left() {
    std::vector<std::string> names;
    for (const std::string& name : quib_test::FileNames("Q:\\inst\\*")) {
      if (name != "." && name != "..") names.push_back(name);
    }
    return names;
  }

  std::string dir_;
  int serial_ = 0;
};

const std::string kBigTarget = "Q:\\inst\\big.bin";

TEST_F(FullDiskInstallTest, IgnoreLeavesNoShortFileAndGoesOn) {
  std::vector<quib_test::Box> boxes;
  int retries = 1;
  const int rc = quib_test::RunAnswering(
      "\"" + TooBig() + "\"", "",
      [&](const quib_test::Box&) { return retries-- > 0 ? IDRETRY : IDIGNORE; }, &boxes);
  EXPECT_EQ(rc, (int)kExitInstalled);
  ASSERT_EQ(boxes.size(), 2u);  // the retry fails again: still no room
  for (const quib_test::Box& b : boxes) {
    EXPECT_EQ(b.text, quib_test::CannotWriteText(kBigTarget, ERROR_DISK_FULL));
    EXPECT_EQ(b.caption, "Error Installing");
    EXPECT_TRUE(b.has_abort && b.has_retry && b.has_ignore);
  }
  // The uninstaller too, once there is room for it.
  EXPECT_EQ(Left(), (std::vector<std::string>{"Uninstall Full Disk.exe", "after.txt"}));
  EXPECT_EQ(quib_test::ReadFile("Q:\\inst\\after.txt"), "placed after");
}

TEST_F(FullDiskInstallTest, AbortEndsTheInstallation) {
  std::vector<quib_test::Box> boxes;
  const int rc = quib_test::RunAnswering(
      "\"" + TooBig() + "\"", "",
      [](const quib_test::Box& b) { return b.has_abort ? IDABORT : IDOK; }, &boxes);
  EXPECT_EQ(rc, (int)kExitFailed);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, quib_test::CannotWriteText(kBigTarget, ERROR_DISK_FULL));
  EXPECT_EQ(boxes[1].text, "Installation aborted\n\n(Installation failed)");
  EXPECT_EQ(boxes[1].caption, "Full Disk");
  EXPECT_EQ(Left(), std::vector<std::string>{});
}

// Over an old file, whatever the answer: the old file keeps its bytes, and
// no temporary file stays beside it.
TEST_F(FullDiskInstallTest, AnOldFileSurvivesEveryAnswer) {
  const struct {
    const char* what;
    std::vector<int> answers;
    int exit_code;
  } cases[] = {
      {"abort", {IDABORT}, (int)kExitFailed},
      {"retry, then ignore", {IDRETRY, IDRETRY, IDIGNORE}, (int)kExitInstalled},
      {"ignore", {IDIGNORE}, (int)kExitInstalled},
  };
  const std::string setup = TooBig();
  for (const auto& c : cases) {
    quib_test::WriteFile(kBigTarget, kOldBytes);
    DeleteFileA("Q:\\inst\\after.txt");
    std::vector<quib_test::Box> boxes;
    size_t asked = 0;
    const int rc = quib_test::RunAnswering(
        "\"" + setup + "\"", "",
        [&](const quib_test::Box& b) {
          if (b.caption != "Error Installing") return IDOK;
          return asked < c.answers.size() ? c.answers[asked++] : IDABORT;
        },
        &boxes);
    EXPECT_EQ(rc, c.exit_code) << c.what;
    EXPECT_EQ(asked, c.answers.size()) << c.what;
    ASSERT_GE(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].text, quib_test::CannotWriteText(kBigTarget, ERROR_DISK_FULL)) << c.what;
    EXPECT_EQ(quib_test::ReadFile(kBigTarget), kOldBytes) << c.what;
    const bool went_on = c.exit_code == (int)kExitInstalled;
    const std::vector<std::string> left =
        went_on ? std::vector<std::string>{"Uninstall Full Disk.exe", "after.txt", "big.bin"}
                : std::vector<std::string>{"big.bin"};
    EXPECT_EQ(Left(), left) << c.what;
  }
}

// Unattended, the first file that does not fit ends the run: no question,
// the old file kept, nothing left beside it, and the log says why.
TEST_F(FullDiskInstallTest, QuietEndsAtOnceAndKeepsTheOldFile) {
  quib_test::WriteFile(kBigTarget, kOldBytes);
  const std::string log = dir_ + "\\full.log";
  std::vector<quib_test::Box> boxes;
  const int rc = quib_test::RunAnswering(
      "\"" + TooBig() + "\" /quiet /log=\"" + log + "\"", "",
      [](const quib_test::Box&) { return IDABORT; }, &boxes);
  EXPECT_EQ(rc, (int)kExitFailed);
  EXPECT_EQ(boxes.size(), 0u);
  EXPECT_EQ(quib_test::ReadFile(kBigTarget), kOldBytes);
  EXPECT_EQ(Left(), std::vector<std::string>{"big.bin"});
  const std::string text = quib_test::ReadFile(log);
  EXPECT_NE(
      text.find("Failed: Q:\\inst\\big.bin: " + quib_test::ReasonText(ERROR_DISK_FULL) + "\r\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("Outcome: failed, a file could not be placed, exit code 1603\r\n"),
            std::string::npos)
      << text;
}

// With room again, Retry replaces the old file by the new one.
TEST_F(FullDiskInstallTest, RetryReplacesTheOldFileOnceThereIsRoom) {
  const std::string fresh = quib_test::NoiseBytes(100 * 1024, 9);
  const std::string setup = Package({{"big.bin", fresh}});
  quib_test::WriteFile(kBigTarget, kOldBytes);
  // Leaves less room on the drive than the new file needs.
  ULARGE_INTEGER free_bytes;
  ASSERT_TRUE(GetDiskFreeSpaceExA("Q:\\", &free_bytes, nullptr, nullptr));
  ASSERT_GT(free_bytes.QuadPart, 60 * 1024u);
  quib_test::WriteFile("Q:\\filler.bin", std::string(free_bytes.QuadPart - 50 * 1024, 'f'));
  std::vector<quib_test::Box> boxes;
  const int rc = quib_test::RunAnswering(
      "\"" + setup + "\"", "",
      [&](const quib_test::Box& b) {
        if (b.caption != "Error Installing") return IDOK;
        DeleteFileA("Q:\\filler.bin");
        return IDRETRY;
      },
      &boxes);
  EXPECT_EQ(rc, (int)kExitInstalled);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, quib_test::CannotWriteText(kBigTarget, ERROR_DISK_FULL));
  EXPECT_EQ(quib_test::ReadFile(kBigTarget), fresh);
  EXPECT_EQ(Left(), (std::vector<std::string>{"Uninstall Full Disk.exe", "big.bin"}));
}

}  // namespace
}  // namespace quib
