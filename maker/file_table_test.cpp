#include "maker/file_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "tests/test_util.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using quib_test::WriteFile;

class FileTableTest : public ::testing::Test {
 protected:
  // Works in a fresh current directory, so that paths are bare names.
  void SetUp() override {
    dir_ = quib_test::MakeTempDir();
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
    memset(&table_, 0, sizeof(table_));
  }
  void TearDown() override {
    for (int32_t i = 0; i < table_.count; ++i) free(table_.entries[i].data);
    free(table_.entries);
    fs::current_path(old_dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return name; }
  std::string Inflated(int32_t i) const {
    const FileEntry& e = table_.entries[i];
    return quib_test::Inflate(e.data, (size_t)e.compressed_size, (size_t)e.uncompressed_size);
  }

  std::string dir_;
  fs::path old_dir_;
  FileTable table_;
};

TEST_F(FileTableTest, EntriesHoldTheExactBytesAndTheTotalsAddUp) {
  const std::string text = "line one\r\nline two\r\n";  // CR bytes stay
  const std::string noise = quib_test::NoiseBytes(1000, 7);
  WriteFile(Path("text.txt"), text);
  WriteFile(Path("noise.bin"), noise);
  WriteFile(Path("empty"), "");
  ASSERT_EQ(AddFile(&table_, Path("text.txt").c_str(), "docs\\"), 0);
  ASSERT_EQ(AddFile(&table_, Path("noise.bin").c_str(), ""), 0);
  ASSERT_EQ(AddFile(&table_, Path("empty").c_str(), ""), 0);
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
  fs::create_directories("sub/deeper");
  WriteFile("plain.txt", "p");
  WriteFile("sub/deeper/name.txt", "n");
  ASSERT_EQ(AddFile(&table_, "plain.txt", ""), 0);
  ASSERT_EQ(AddFile(&table_, "sub\\deeper\\name.txt", "x\\"), 0);
  EXPECT_STREQ(table_.entries[0].file_name, "plain.txt");
  EXPECT_STREQ(table_.entries[1].file_name, "name.txt");
  EXPECT_STREQ(table_.entries[1].out_path, "x\\");
  EXPECT_EQ(Inflated(1), "n");
}

TEST_F(FileTableTest, TheThirtyThirdFileGrowsTheArrayAndKeepsEarlierEntries) {
  for (int i = 0; i < 33; ++i) {
    const std::string name = "f" + std::to_string(i);
    WriteFile(Path(name), std::string((size_t)i, (char)('a' + i % 26)));
    ASSERT_EQ(AddFile(&table_, Path(name).c_str(), ""), 0);
    EXPECT_EQ(table_.capacity, i < 32 ? 32 : 64);
  }
  for (int i = 0; i < 33; ++i) {
    EXPECT_STREQ(table_.entries[i].file_name, ("f" + std::to_string(i)).c_str());
    EXPECT_EQ(Inflated(i), std::string((size_t)i, (char)('a' + i % 26)));
  }
}

TEST_F(FileTableTest, RefusedFilesLeaveTheTableAsItWas) {
  WriteFile(Path("ok"), "ok");
  ASSERT_EQ(AddFile(&table_, Path("ok").c_str(), ""), 0);
  const FileTable before = table_;

  testing::internal::CaptureStderr();
  EXPECT_EQ(AddFile(&table_, Path("missing").c_str(), ""), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("AddFile: ", 0), 0u);

  // 259 characters of stored name are fine, 260 are refused without a word.
  WriteFile(Path("n"), "n");
  const std::string out258(258, 'o');
  EXPECT_EQ(AddFile(&table_, Path("n").c_str(), (out258 + "\\").c_str()), 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(AddFile(&table_, Path("n").c_str(), (std::string(257, 'o') + "\\").c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(table_.count, before.count + 1);
  EXPECT_EQ(table_.total_uncompressed, before.total_uncompressed + 1);
}

}  // namespace
}  // namespace quib
