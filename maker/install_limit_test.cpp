#include "maker/install_limit.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "maker/file_table.h"
#include "maker/platform.h"
#include "tests/add_file.h"
#include "tests/maker_fixture.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::AddFile;

const int64_t kLimit = kMaxInstallMemory;

std::string Refusal(const std::string& path) {
  return "AddFile: \"" + path +
         "\" makes the package too large to install: its compressed data and its largest file "
         "must fit in 512 MiB together\n";
}

TEST(InstallLimitTest, CompressedDataAndTheLargestFileMustFitTogether) {
  struct Case {
    const char* what;
    int32_t total_compressed, largest;  // the table before the file joins
    int64_t compressed, uncompressed;   // the file
    int refused;
  };
  const Case cases[] = {
      {"a file of the whole limit, size only", 0, 0, 0, kLimit, 0},
      {"one byte more", 0, 0, 0, kLimit + 1, 1},
      {"its compressed data counts as well", 0, 0, 1, kLimit, 1},
      {"exactly full", (int32_t)(kLimit / 2), 100, kLimit / 2 - 100, 50, 0},
      {"full and one byte", (int32_t)(kLimit / 2), 100, kLimit / 2 - 99, 50, 1},
      {"the largest file may be an earlier one", 10, (int32_t)(kLimit - 10), 1, 5, 1},
      {"a size that could not be told", 0, 0, 0, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileTable table;
    memset(&table, 0, sizeof(table));
    table.total_compressed = c.total_compressed;
    table.largest_uncompressed = c.largest;
    testing::internal::CaptureStdout();
    EXPECT_EQ(CheckInstallLimit(&table, "dir\\file.bin", c.compressed, c.uncompressed), c.refused);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.refused ? Refusal("dir\\file.bin") : "");
  }
}

// A file larger than the installer can hold is refused from its size alone,
// without being read: a sparse file of that size on the system's disk
// takes no time to refuse.
using AddLargeFileTest = quib_test::MakerTest;

TEST_F(AddLargeFileTest, AFileBeyondTheLimitIsRefusedAndNamed) {
  quib_test::WriteFile("big.bin", "");
  std::filesystem::resize_file("big.bin", (uintmax_t)kLimit + 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(AddFile(&table_, SystemDisk(), "big.bin", ""), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), Refusal("big.bin"));
  EXPECT_EQ(table_.count, 0);
  EXPECT_EQ(table_.total_uncompressed, 0);
}

// Files on a disk held in memory.
using AddFileLimitTest = quib_test::MemoryMakerTest;

// The compressed data of the files before counts, and so does the file's
// own once it is compressed: a small file is refused when the package has
// no room left for its stream.
TEST_F(AddFileLimitTest, TheCompressedStreamMustFitBesideTheLargestFile) {
  const std::string bytes = quib_test::NoiseBytes(300, 5);
  files_.AddFile("small.bin", bytes);
  uLongf n = compressBound((uLong)bytes.size());
  std::string stream(n, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(&stream[0]), &n,
                     reinterpret_cast<const Bytef*>(bytes.data()), (uLong)bytes.size()),
            Z_OK);
  const int32_t largest = 4000;
  for (int over = 0; over <= 1; ++over) {
    SCOPED_TRACE(over ? "one byte over" : "exactly full");
    table_.total_compressed = (int32_t)(kLimit - largest - (int64_t)n + over);
    table_.largest_uncompressed = largest;
    const int32_t count = table_.count;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AddFile(&table_, disk_, "small.bin", "x\\"), over);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), over ? Refusal("small.bin") : "");
    EXPECT_EQ(table_.count, count + 1 - over);
    EXPECT_EQ(table_.largest_uncompressed, largest);
  }
}

TEST_F(AddFileLimitTest, TheTableKnowsItsLargestFile) {
  const int sizes[] = {5, 50, 20, 0};
  for (int size : sizes) {
    const std::string name = "f" + std::to_string(size);
    files_.AddFile(name, std::string((size_t)size, 'x'));
    ASSERT_EQ(AddFile(&table_, disk_, name.c_str(), ""), 0);
  }
  EXPECT_EQ(table_.largest_uncompressed, 50);
}

}  // namespace
}  // namespace quib
