#include "stub/package_check.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "format/quib_format.h"
#include "stub/command_line.h"
#include "stub/package.h"
#include "stub/package_loader.h"
#include "tests/package_reader.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

class PackageCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quib_test::MakeTempDir(); }

  // Loads the package `bytes` into g_package.
  void Load(const std::string& bytes) {
    const std::string path = dir_ + "\\p.exe";
    quib_test::WriteFile(path, bytes);
    ASSERT_EQ(LoadPackage(path.c_str(), kPackageOffset), kLoadOk);
  }

  // Releases what the check kept.
  void TearDown() override {
    for (int32_t i = 0; i < g_package.file_count; ++i) {
      if (g_package.entries[i].inflated != nullptr) GlobalFree(g_package.entries[i].inflated);
      g_package.entries[i].inflated = nullptr;
    }
  }

  std::string dir_;
};

// Each file's bytes are kept for placing, and its size is the count that
// its stream inflated to, also when the record names more room.
TEST_F(PackageCheckTest, KeepsEveryFilesBytesWithTheSizeItInflatedTo) {
  quib_test::PackageSpec spec;
  spec.files = {
      {"a.txt", "first"}, {"sub\\b.bin", quib_test::NoiseBytes(70000, 3)}, {"empty.dat", ""}};
  std::string package = quib_test::MakePackage(spec, dir_);
  quib_test::PutU32(&package, quib_test::ReadPackageLayout(package).records[0].sizes + 4, 105);
  Load(package);
  CheckPackage();
  for (int32_t i = 0; i < 3; ++i) {
    const PackageEntry& entry = g_package.entries[i];
    const std::string& bytes = spec.files[i].bytes;
    ASSERT_NE(entry.inflated, nullptr) << i;
    EXPECT_EQ(entry.uncompressed_size, bytes.size()) << i;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.inflated), entry.uncompressed_size), bytes)
        << i;
  }
}

// A second check, as after a declined elevation, keeps what the first
// kept as it is, without its streams: here they no longer inflate.
TEST_F(PackageCheckTest, ASecondCheckKeepsWhatTheFirstKept) {
  quib_test::PackageSpec spec;
  spec.files = {{"a.txt", "first"}, {"b.bin", quib_test::NoiseBytes(5000, 2)}};
  Load(quib_test::MakePackage(spec, dir_));
  CheckPackage();
  unsigned char* kept[2] = {g_package.entries[0].inflated, g_package.entries[1].inflated};
  for (int32_t i = 0; i < 2; ++i) {
    ASSERT_NE(kept[i], nullptr);
    g_package.entries[i].compressed_data[2] ^= 0xFF;
  }
  // Were they inflated again, the run would end here with 1620, at once:
  // nobody is asked.
  g_options.quiet = 1;
  CheckPackage();
  g_options.quiet = 0;
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(g_package.entries[i].inflated, kept[i]) << i;
    EXPECT_EQ(g_package.entries[i].uncompressed_size, spec.files[i].bytes.size()) << i;
  }
}

// What is kept stays within kMaxInstallMemory, in package order: a file
// that no longer fits is let go after its check, and a smaller one behind it
// is kept.
TEST_F(PackageCheckTest, KeepsFilesWhileTheirBlocksFitTheBound) {
  quib_test::PackageSpec spec;
  spec.files = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}};
  std::string package = quib_test::MakePackage(spec, dir_);
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(package);
  // Room for more than the one byte each stream inflates to: the blocks are
  // as large as the records say, most of the bound for the first two.
  const uint32_t large = kMaxInstallMemory / 5 * 3;
  quib_test::PutU32(&package, layout.records[0].sizes + 4, large);
  quib_test::PutU32(&package, layout.records[1].sizes + 4, large);
  quib_test::PutU32(&package, layout.records[2].sizes + 4, 1000);
  Load(package);
  CheckPackage();
  EXPECT_NE(g_package.entries[0].inflated, nullptr);
  EXPECT_EQ(g_package.entries[1].inflated, nullptr);
  ASSERT_NE(g_package.entries[2].inflated, nullptr);
  EXPECT_EQ(g_package.entries[2].inflated[0], 'c');
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_package.entries[i].uncompressed_size, 1u) << i;
}

}  // namespace
}  // namespace quib
