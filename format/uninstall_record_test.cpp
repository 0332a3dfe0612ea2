#include "format/uninstall_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "format/package_parser.h"
#include "fuzz/memory_reader.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::PaddedField;
using quib_test::U32At;

// The record that an install of `name` into `dir` writes, with the paths
// of `earlier` (a record written before, or empty) and then `created`, each
// a directory when it ends with a backslash: made as the installer makes
// it, from the earlier record's paths and its own file records.
std::string Record(const std::string& name, const std::string& dir, const std::string& earlier,
                   const std::vector<std::string>& created) {
  uint32_t count = 0;
  const uint32_t paths = RecordPaths(reinterpret_cast<const unsigned char*>(earlier.data()),
                                     (uint32_t)earlier.size(), &count);
  std::vector<unsigned char> out(kRecordHeadSize + paths + created.size() * kRecordPathRoom +
                                 kRecordTailSize);
  WriteRecordHead(out.data(), dir.c_str(), name.c_str(), count + (uint32_t)created.size());
  if (paths != 0) memcpy(out.data() + kRecordHeadSize, earlier.data() + kRecordHeadSize, paths);
  uint32_t at = kRecordHeadSize + paths;
  for (std::string path : created) {
    const bool directory = path.back() == '\\';
    if (directory) path.pop_back();
    const uint32_t n = WriteRecordPath(out.data() + at, path.c_str(), directory);
    EXPECT_LE(n, kRecordPathRoom);
    at += n;
  }
  WriteRecordTail(out.data() + at);
  return std::string(reinterpret_cast<const char*>(out.data()), at + kRecordTailSize);
}

// Every block of a parse, released by the test's end.
std::vector<void*>* g_blocks = new std::vector<void*>;

void* AllocateTracked(uint32_t size, int zeroed) {
  if (size > (1u << 24)) return nullptr;
  void* block = zeroed ? calloc(1, size ? size : 1) : malloc(size ? size : 1);
  g_blocks->push_back(block);
  return block;
}

// ParsePackage over `bytes`, as the uninstaller reads its own record.
int Parse(const std::string& bytes, PackageSettings* settings) {
  MemoryReader reader = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
  const PackageSource source = {ReadFromMemory, &reader, AllocateTracked};
  memset(settings, 0, sizeof(*settings));
  return ParsePackage(&source, settings);
}

class UninstallRecordTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (void* block : *g_blocks) free(block);
    g_blocks->clear();
  }
  PackageSettings settings_;
};

TEST_F(UninstallRecordTest, IsLaidOutAsAPackageOfPathsWithTheRecordsSilentFlag) {
  const std::string record =
      Record("Demo", "C:\\Demo\\", "", {"C:\\Demo\\", "C:\\Demo\\a.txt", "C:\\Demo\\sub\\"});
  // As the tests' reader of packages finds it, behind a stub image's room.
  const quib_test::PackageLayout l =
      quib_test::ReadPackageLayout(std::string(kPackageOffset, '\0') + record);
  ASSERT_TRUE(l.complete);
  EXPECT_EQ(record.substr(0, 8), "QUIBFILE");
  EXPECT_EQ(record[8], 1);
  EXPECT_EQ(l.default_dir, kPackageOffset + 9);
  EXPECT_EQ(record.substr(9, 260), PaddedField("C:\\Demo\\", 260));
  EXPECT_EQ(record.substr(269, 128), PaddedField("Demo", 128));
  EXPECT_EQ(record.substr(397, 128), std::string(128, '\0'));
  EXPECT_EQ(record.substr(525, 4), "UNIN");
  EXPECT_EQ(U32At(record, 529), 3u);
  ASSERT_EQ(l.records.size(), 3u);
  EXPECT_EQ(l.records[0].offset, kPackageOffset + kRecordHeadSize);
  const char* const names[] = {"C:\\Demo\\", "C:\\Demo\\a.txt", "C:\\Demo\\sub\\"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(l.records[i].name, names[i]);
    EXPECT_EQ(l.records[i].compressed_size, 0u);
    EXPECT_EQ(l.records[i].uncompressed_size, 0u);
  }
  EXPECT_EQ(l.commands, "");
  EXPECT_EQ(l.list + 1, kPackageOffset + record.size()) << "the command list is not the end";

  // And as the installer's own parser reads it.
  ASSERT_EQ(Parse(record, &settings_), kLoadOk);
  EXPECT_EQ(settings_.silent, kRecordMark);
  EXPECT_STREQ(settings_.default_dir, "C:\\Demo\\");
  EXPECT_STREQ(settings_.name, "Demo");
  ASSERT_EQ(settings_.file_count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(settings_.entries[i].name, names[i]);
}

// An install of the same Name again: the record before it, then what it
// created; its own install directory and Name.
TEST_F(UninstallRecordTest, AnInstallAgainAddsItsPathsBehindTheEarlierOnes) {
  const std::string first = Record("Demo 1.0", "C:\\One\\", "", {"C:\\One\\", "C:\\One\\a.txt"});
  const std::string second = Record("Demo 1.1", "D:\\Two\\", first, {"D:\\Two\\b.txt"});
  ASSERT_EQ(Parse(second, &settings_), kLoadOk);
  EXPECT_STREQ(settings_.default_dir, "D:\\Two\\");
  EXPECT_STREQ(settings_.name, "Demo 1.1");
  ASSERT_EQ(settings_.file_count, 3);
  EXPECT_STREQ(settings_.entries[0].name, "C:\\One\\");
  EXPECT_STREQ(settings_.entries[1].name, "C:\\One\\a.txt");
  EXPECT_STREQ(settings_.entries[2].name, "D:\\Two\\b.txt");
  // Nothing earlier: no paths, whatever the bytes.
  uint32_t count = 99;
  EXPECT_EQ(RecordPaths(nullptr, 0, &count), 0u);
  EXPECT_EQ(count, 0u);
  const std::string package = "QUIBFILE" + std::string(600, '\0');
  count = 99;
  EXPECT_EQ(RecordPaths(reinterpret_cast<const unsigned char*>(package.data()),
                        (uint32_t)package.size(), &count),
            0u)
      << "package data without the record's mark";
  EXPECT_EQ(count, 0u);
  count = 99;
  EXPECT_EQ(RecordPaths(reinterpret_cast<const unsigned char*>(first.data()),
                        kRecordHeadSize + kRecordTailSize - 1, &count),
            0u);
  EXPECT_EQ(count, 0u);
}

// The longest paths fit their room, and a name field's width cuts a Name
// or a directory that is longer.
TEST_F(UninstallRecordTest, FieldsAndPathsKeepTheirWidths) {
  const std::string dir = "C:\\" + std::string(300, 'd');
  const std::string name(200, 'n');
  const std::string longest = "C:\\" + std::string(256, 'p');  // 259 characters
  const std::string record =
      Record(name, dir, "", {longest, "C:\\" + std::string(255, 'q') + "\\"});
  ASSERT_EQ(Parse(record, &settings_), kLoadOk);
  EXPECT_EQ(std::string(settings_.default_dir), dir.substr(0, 259));
  EXPECT_EQ(std::string(settings_.name), name.substr(0, 127));
  ASSERT_EQ(settings_.file_count, 2);
  EXPECT_EQ(std::string(settings_.entries[0].name), longest);
  EXPECT_EQ(std::string(settings_.entries[1].name), "C:\\" + std::string(255, 'q') + "\\");
}

// A record cut anywhere is no package: the uninstaller then removes
// nothing.
TEST_F(UninstallRecordTest, EveryCutOfARecordIsDamaged) {
  const std::string record = Record(
      "Cut", "C:\\Cut\\", "", {"C:\\Cut\\", "C:\\Cut\\a.txt", "C:\\Cut\\b\\", "C:\\Cut\\b\\c"});
  ASSERT_EQ(Parse(record, &settings_), kLoadOk);
  for (size_t cut = 0; cut < record.size(); ++cut) {
    EXPECT_NE(Parse(record.substr(0, cut), &settings_), kLoadOk) << "cut at " << cut;
    TearDown();
  }
}

}  // namespace
}  // namespace quib
