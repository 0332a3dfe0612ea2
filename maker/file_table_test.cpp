#include "maker/file_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maker/install_limit.h"
#include "maker/platform.h"
#include "tests/add_file.h"
#include "tests/maker_fixture.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::AddFile;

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
  CompressMemory memory;
  InitCompressMemory(&memory);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PendingFile file;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadPendingFile(&table_, &c.ahead, disk_, "f", "", &file, &memory), c.result);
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
  ReleaseCompressMemory(&memory);
  EXPECT_EQ(table_.count, 0);
}

// Text with repeats near and far, so that zlib finds matches across its
// whole window.
std::string WordsText(size_t n, uint32_t seed) {
  static const char* const kWords[] = {"skin ",      "plug-in ", "window ", "the ",
                                       "colour\r\n", "data ",    "Harbek ", "menu "};
  quib_test::Xorshift32 r{seed};
  std::string out;
  while (out.size() < n) out += kWords[r.Next() % 8];
  out.resize(n);
  return out;
}

TEST_F(FileTableTest, CompressingWithKeptMemoryGivesZlibsOneShotStreams) {
  // Sizes around zlib's buffers and window (32 KiB, slid at 64 KiB), each
  // kind in turn, so that every stream meets blocks that the one before
  // filled with other bytes.
  const size_t sizes[] = {0, 1, 3, 258, 4096, 16383, 16384, 32768, 65536, 70000, 300000};
  std::vector<std::string> inputs;
  for (size_t n : sizes) {
    inputs.push_back(std::string(n, 'z'));
    inputs.push_back(WordsText(n, (uint32_t)n + 1));
    inputs.push_back(quib_test::NoiseBytes(n, (uint32_t)n));
  }
  CompressMemory memory;
  InitCompressMemory(&memory);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      // The second pass goes backwards: large streams before small ones.
      const std::string& input = inputs[pass == 0 ? i : inputs.size() - 1 - i];
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", " << input.size() << " bytes");
      const uLong n = (uLong)input.size();
      const Bytef* source = reinterpret_cast<const Bytef*>(input.data());
      // Room as the maker gives it, and room too small for the stream.
      for (uLongf room : {(uLongf)(n + n / 100 + 12), (uLongf)(n / 4)}) {
        std::string expected(room + 1, '\0'), got(room + 1, '\0');
        uLongf expected_length = room, got_length = room;
        const int expected_result =
            compress(reinterpret_cast<Bytef*>(&expected[0]), &expected_length, source, n);
        const int got_result =
            CompressWithMemory(&memory, reinterpret_cast<Bytef*>(&got[0]), &got_length, source, n);
        EXPECT_EQ(got_result, expected_result);
        if (expected_result == Z_OK) {
          ASSERT_EQ(got_length, expected_length);
          EXPECT_TRUE(got.compare(0, got_length, expected, 0, expected_length) == 0);
        }
      }
    }
  }
  ReleaseCompressMemory(&memory);
}

TEST_F(FileTableTest, KeptMemoryServesEveryStreamWithTheSameBlocks) {
  const std::string input = WordsText(100000, 5);
  std::string out(input.size() + input.size() / 100 + 12, '\0');
  CompressMemory memory;
  InitCompressMemory(&memory);
  void* first[kCompressMemoryBlocks];
  for (int stream = 0; stream < 3; ++stream) {
    uLongf length = (uLongf)out.size();
    ASSERT_EQ(CompressWithMemory(&memory, reinterpret_cast<Bytef*>(&out[0]), &length,
                                 reinterpret_cast<const Bytef*>(input.data()), (uLong)input.size()),
              Z_OK);
    int kept = 0;
    for (int i = 0; i < kCompressMemoryBlocks; ++i) {
      EXPECT_EQ(memory.in_use[i], 0);  // all given back
      if (memory.blocks[i] != nullptr) ++kept;
      if (stream == 0) first[i] = memory.blocks[i];
      EXPECT_EQ(memory.blocks[i], first[i]);  // no block taken anew
    }
    EXPECT_EQ(kept, 5);  // zlib's state, window, two hash tables, pending output
  }
  ReleaseCompressMemory(&memory);
  for (int i = 0; i < kCompressMemoryBlocks; ++i) EXPECT_EQ(memory.blocks[i], nullptr);
}

// Files on the system's disk, where another program can rewrite a file
// while the maker holds it open.
using FileTableOnSystemDiskTest = quib_test::MakerTest;

TEST_F(FileTableOnSystemDiskTest, AFileIsReadWithTheSizeTakenWhenItWasOpened) {
  // Larger than a stream's buffer, so that the bytes are read when the file
  // is read, not when it is opened and its size taken.
  const std::string before = WordsText(100000, 1);
  const FilesAhead none = {0, 0, 0, 0};
  CompressMemory memory;
  InitCompressMemory(&memory);
  struct Case {
    const char* what;
    std::string after_open;  // the file's bytes between opening and reading
    int result;
  } cases[] = {
      {"unchanged", before, kFileRead},
      {"rewritten and grown: as many bytes as it had", WordsText(150000, 2), kFileRead},
      {"shrunk", before.substr(0, 50000), kShortRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quib_test::WriteFile("f", before);
    PendingFile file;
    ASSERT_EQ(OpenPendingFile(&table_, &none, SystemDisk(), "f", "", &file), kFileRead);
    EXPECT_NE(file.in, nullptr);
    EXPECT_EQ(file.input, nullptr);  // nothing read yet
    EXPECT_EQ(file.size, 100000);
    // Rewritten in place, as another program would, while the file is open.
    FILE* writer = fopen("f", "r+b");
    ASSERT_NE(writer, nullptr);
    fwrite(c.after_open.data(), 1, c.after_open.size(), writer);
    fclose(writer);
    std::filesystem::resize_file("f", c.after_open.size());
    testing::internal::CaptureStdout();
    const int result = LoadPendingFile(&file, &memory);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(file.in, nullptr);  // closed either way
    if (c.result == kFileRead) {
      ASSERT_NE(file.input, nullptr);
      EXPECT_TRUE(std::string(reinterpret_cast<char*>(file.input), 100000) ==
                  c.after_open.substr(0, 100000));
    } else {
      EXPECT_EQ(file.input, nullptr);
      EXPECT_EQ(file.output, nullptr);
    }
    DiscardPendingFile(&file);
  }
  // A file opened and never read is closed by the discard, and the table
  // is as it was.
  PendingFile file;
  ASSERT_EQ(OpenPendingFile(&table_, &none, SystemDisk(), "f", "", &file), kFileRead);
  DiscardPendingFile(&file);
  EXPECT_EQ(file.in, nullptr);
  EXPECT_EQ(table_.count, 0);
  ReleaseCompressMemory(&memory);
}

TEST_F(FileTableTest, SmallFilesAreReadIntoTheKeptBlockALargeOneIntoItsOwn) {
  const FilesAhead none = {0, 0, 0, 0};
  CompressMemory memory;
  InitCompressMemory(&memory);
  struct Case {
    const char* what;
    size_t size;
    bool kept;
  } cases[] = {
      {"empty", 0, true},
      {"small", 5000, true},
      {"the largest kept", (size_t)kKeptInputSize, true},
      {"one byte more", (size_t)kKeptInputSize + 1, false},
      {"small again", 70000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = WordsText(c.size, (uint32_t)c.size + 3);
    files_.AddFile("f", bytes);
    PendingFile file;
    ASSERT_EQ(ReadPendingFile(&table_, &none, disk_, "f", "", &file, &memory), kFileRead);
    EXPECT_EQ(file.input_kept != 0, c.kept);
    EXPECT_EQ(file.input == memory.input, c.kept);
    EXPECT_LE(memory.input_capacity, (size_t)kKeptInputSize);
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(file.input), c.size) == bytes);
    CompressPendingFile(&file, CompressWithMemory, &memory);
    EXPECT_EQ(file.input, nullptr);
    ASSERT_EQ(EnterPendingFile(&table_, &file), 0);
    EXPECT_EQ(Inflated(table_.count - 1), bytes);
  }
  ReleaseCompressMemory(&memory);
  EXPECT_EQ(memory.input, nullptr);
}

}  // namespace
}  // namespace quib
