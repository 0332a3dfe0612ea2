// Both makers writing their QUIBfile where the data cannot go: onto a file
// system that is full, and onto /dev/full, which takes the open and refuses
// the data. The build fails with exit code 1, never reports success, says
// why, and leaves a QUIBfile of an earlier run as it was, with no fragment
// of the new one beside it. An extraction onto the full file system leaves
// no fragment of a file either.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/both_makers.h"
#include "tests/package_builder.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib_test::kLinuxMaker;
using quib_test::kWindowsMaker;
using quib_test::kWine;
using quib_test::RunResult;

// Where the fixture mounted the small file system; the Wine prefix sees it
// as drive Q:.
const std::string kMount = QUIB_FULL_DISK;

bool Mounted() {
  FILE* f = fopen("/proc/self/mounts", "r");
  if (f == nullptr) return false;
  char line[4096];
  bool found = false;
  while (fgets(line, sizeof(line), f) != nullptr) {
    if (std::string(line).find(" " + kMount + " tmpfs ") != std::string::npos) found = true;
  }
  fclose(f);
  return found;
}

struct Target {
  const char* name;
  bool on_mount;         // needs the fixture's file system
  const char* out_file;  // the script's OutFile, in the maker's own terms
  bool windows;          // the Windows maker, under Wine
  bool device;           // the output is a device, written to directly
};

// Names the case in the test's listing.
void PrintTo(const Target& t, std::ostream* os) {
  *os << t.name;
}

class FullDiskTest : public ::testing::TestWithParam<Target> {};

TEST_P(FullDiskTest, TheMakerFailsAndNeverReportsSuccess) {
  const Target& t = GetParam();
  if (t.on_mount && !Mounted()) {
    GTEST_SKIP() << "no tmpfs at " << kMount << " (the fixture needs root)";
  }
  const std::string dir = quib_test::MakeTempDir() + "/run";
  fs::create_directory(dir);
  // Incompressible, so that the QUIBfile is four times the file system.
  quib_test::WriteFile(dir + "/big.bin", quib_test::NoiseBytes(1 << 20, 9));
  const std::string out_file =
      t.on_mount && !t.windows ? kMount + "/linux.exe" : std::string(t.out_file);
  const std::string on_disk = kMount + (t.windows ? "/windows.exe" : "/linux.exe");
  // The QUIBfile of an earlier run, which a failed run must leave alone.
  if (t.on_mount) quib_test::WriteFile(on_disk, "an earlier QUIBfile");
  quib_test::WriteFile(dir + "/s.qsc", "OutFile " + out_file + "\nAddFile big.bin\n");
  const std::vector<std::string> argv =
      t.windows ? std::vector<std::string>{kWine, kWindowsMaker, "s.qsc"}
                : std::vector<std::string>{kLinuxMaker, "s.qsc"};
  const RunResult r = quib_test::RunIn(dir, argv);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  // The statistics are the last thing before the abort.
  EXPECT_NE(r.out.find("Uncompressed size: 1048576 bytes\nAborting QUIB creation process\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("QUIBfile is"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("makeQUIB succeeded"), std::string::npos) << r.out;
  // The maker names the output as the script's OutFile line has it stored.
  std::string shown = out_file;
  std::replace(shown.begin(), shown.end(), '/', '\\');
  EXPECT_EQ(r.err, "Could not write the output file \"" + shown + "\": No space left on device" +
                       (t.device ? "" : "; it is left as it was") + "\n");
  if (t.on_mount) {
    EXPECT_EQ(quib_test::ReadFile(on_disk), "an earlier QUIBfile");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(kMount)) left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{on_disk});
  }
  for (const auto& e : fs::directory_iterator(kMount)) fs::remove(e.path());
}

// Both makers extracting onto the full file system: the file that does not
// fit is reported and removed, the one that fits is there, and the run
// ends with 1.
TEST(FullDiskExtractTest, AFileThatDoesNotFitIsReportedAndRemoved) {
  if (!Mounted()) GTEST_SKIP() << "no tmpfs at " << kMount << " (the fixture needs root)";
  const std::string dir = quib_test::MakeTempDir();
  quib_test::BuiltPackage spec;
  spec.files = {{"small.txt", "fits"}, {"big.bin", quib_test::NoiseBytes(1 << 20, 9)}};
  quib_test::WriteFile(dir + "/full.exe", quib_test::BuildPackage(spec));
  const struct {
    std::vector<std::string> argv;
    std::string out_dir;
  } runs[] = {
      {{kLinuxMaker, "--extract", "full.exe", kMount + "/linux"}, kMount + "/linux"},
      {{kWine, kWindowsMaker, "--extract", "full.exe", "Q:\\windows"}, "Q:\\windows"},
  };
  for (const auto& run : runs) {
    const RunResult r = quib_test::RunIn(dir, run.argv);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Extracted file 1 (\"small.txt\") to \"small.txt\" (4 bytes)\n"
                         "Not extracted: file 2 (\"big.bin\"): could not write \"big.bin\": No "
                         "space left on device\nExtracted 1 of 2 files into \"" +
                         run.out_dir + "\"\n"),
              std::string::npos)
        << r.out;
  }
  EXPECT_EQ(quib_test::ReadFile(kMount + "/linux/small.txt"), "fits");
  EXPECT_EQ(quib_test::ReadFile(kMount + "/windows/small.txt"), "fits");
  EXPECT_FALSE(fs::exists(kMount + "/linux/big.bin"));
  EXPECT_FALSE(fs::exists(kMount + "/windows/big.bin"));
  fs::remove_all(kMount + "/linux");
  fs::remove_all(kMount + "/windows");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FullDiskTest,
    ::testing::Values(Target{"LinuxMakerOnAFullFileSystem", true, nullptr, false, false},
                      Target{"WindowsMakerOnAFullFileSystem", true, "Q:\\windows.exe", true, false},
                      Target{"LinuxMakerOnDevFull", false, "\\dev\\full", false, true},
                      Target{"WindowsMakerOnDevFull", false, "Z:\\dev\\full", true, true}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
