#include "maker/file_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>

#include "maker/install_limit.h"
#include "tests/maker_fixture.h"
#include "tests/test_util.h"

namespace quib {
namespace {

// Files read from a disk held in memory.
using FileTableTest = quib_test::MemoryMakerTest;

TEST_F(FileTableTest, EntriesHoldTheExactBytesAndTheTotalsAddUp) {
  const std::string text = "line one\r\nline two\r\n";  // CR bytes stay
  const std::string noise = quib_test::NoiseBytes(1000, 7);
  files_.AddFile("text.txt", text);
  files_.AddFile("noise.bin", noise);
  files_.AddFile("empty", "");
  ASSERT_EQ(AddFile(&table_, disk_, "text.txt", "docs\\"), 0);
  ASSERT_EQ(AddFile(&table_, disk_, "noise.bin", ""), 0);
  ASSERT_EQ(AddFile(&table_, disk_, "empty", ""), 0);
  ASSERT_EQ(table_.count, 3);
  EXPECT_EQ(Inflated(0), text);
  EXPECT_EQ(Inflated(1), noise);
  EXPECT_EQ(Inflated(2), "");
  EXPECT_EQ(table_.entries[2].uncompressed_size, 0);
  EXPECT_GT(table_.entries[2].compressed_size, 0);  // zlib's stream of nothing
  EXPECT_STREQ(table_.entries[0].out_path, "docs\\");
  EXPECT_EQ(table_.total_uncompressed, (int32_t)(text.size() + 1000));
  EXPECT_EQ(table_.total_compressed, table_.entries[0].compressed_size +
                                         table_.entries[1].compressed_size +
                                         table_.entries[2].compressed_size);
  // The stream is zlib's one-shot output at the default level.
  uLongf n = compressBound(1000);
  std::string expected(n, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(&expected[0]), &n,
                     reinterpret_cast<const Bytef*>(noise.data()), 1000),
            Z_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(table_.entries[1].data),
                        table_.entries[1].compressed_size),
            expected.substr(0, n));
}

TEST_F(FileTableTest, FileNameIsThePartAfterTheLastBackslash) {
  files_.AddFolder("sub/deeper");
  files_.AddFile("plain.txt", "p");
  files_.AddFile("sub/deeper/name.txt", "n");
  ASSERT_EQ(AddFile(&table_, disk_, "plain.txt", ""), 0);
  ASSERT_EQ(AddFile(&table_, disk_, "sub\\deeper\\name.txt", "x\\"), 0);
  EXPECT_STREQ(table_.entries[0].file_name, "plain.txt");
  EXPECT_STREQ(table_.entries[1].file_name, "name.txt");
  EXPECT_STREQ(table_.entries[1].out_path, "x\\");
  EXPECT_EQ(Inflated(1), "n");
}

TEST_F(FileTableTest, TheThirtyThirdFileGrowsTheArrayAndKeepsEarlierEntries) {
  for (int i = 0; i < 33; ++i) {
    const std::string name = "f" + std::to_string(i);
    files_.AddFile(name, std::string((size_t)i, (char)('a' + i % 26)));
    ASSERT_EQ(AddFile(&table_, disk_, name.c_str(), ""), 0);
    EXPECT_EQ(table_.capacity, i < 32 ? 32 : 64);
  }
  for (int i = 0; i < 33; ++i) {
    EXPECT_STREQ(table_.entries[i].file_name, ("f" + std::to_string(i)).c_str());
    EXPECT_EQ(Inflated(i), std::string((size_t)i, (char)('a' + i % 26)));
  }
}

TEST_F(FileTableTest, RefusedFilesLeaveTheTableAsItWas) {
  files_.AddFile("ok", "ok");
  ASSERT_EQ(AddFile(&table_, disk_, "ok", ""), 0);
  const FileTable before = table_;

  testing::internal::CaptureStderr();
  EXPECT_EQ(AddFile(&table_, disk_, "missing", ""), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("AddFile: ", 0), 0u);

  // 259 characters of stored name are fine, 260 are refused without a word.
  files_.AddFile("n", "n");
  const std::string out258(258, 'o');
  EXPECT_EQ(AddFile(&table_, disk_, "n", (out258 + "\\").c_str()), 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(AddFile(&table_, disk_, "n", (std::string(257, 'o') + "\\").c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(table_.count, before.count + 1);
  EXPECT_EQ(table_.total_uncompressed, before.total_uncompressed + 1);
}

TEST_F(FileTableTest, FilesAheadCountAgainstTheLimitsByTheirBounds) {
  files_.AddFile("f", std::string(100, 'f'));
  struct Case {
    const char* what;
    FilesAhead ahead;
    int result;
  } cases[] = {
      {"nothing ahead", {0, 0, 0, 0}, kFileRead},
      {"bounds that fit", {2, 2000, 2050, 1000}, kFileRead},
      {"bounds that may not fit wait for the files ahead",
       {1, 1000, (int64_t)kMaxInstallMemory - 999, 1000},
       kWaitForFilesAhead},
      {"a largest file ahead counts",
       {1, kMaxInstallMemory, 12, kMaxInstallMemory},
       kWaitForFilesAhead},
      {"sizes past the 32-bit total", {1, INT32_MAX - 99, 12, 10}, kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingFile file;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadPendingFile(&table_, &c.ahead, disk_, "f", "", &file), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The table has room for the files ahead and this one.
    EXPECT_GE(table_.capacity, c.ahead.count + 1);
    if (c.result == kFileRead) {
      EXPECT_EQ(file.size, 100);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(file.input), 100), std::string(100, 'f'));
    } else {
      EXPECT_EQ(file.input, nullptr);
      EXPECT_EQ(file.output, nullptr);
    }
    DiscardPendingFile(&file);
  }
  EXPECT_EQ(table_.count, 0);
}

}  // namespace
}  // namespace quib
