// Test fixtures of the maker: the settings and file table of one run, on a
// disk held in memory or in a fresh current directory of the real disk.
#ifndef QUIB_TESTS_MAKER_FIXTURE_H_
#define QUIB_TESTS_MAKER_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "maker/disk.h"
#include "maker/file_table.h"
#include "maker/maker_settings.h"
#include "tests/memory_disk.h"
#include "tests/test_util.h"

namespace quib_test {

// Runs each test in a new empty directory, removed afterwards, so that
// relative paths in scripts resolve there.
class InTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_;
  std::filesystem::path old_dir_;
};

// Gives each test a disk of its own, held in memory: `files_` to set it up
// and look at it, `disk_` to pass to the maker.
class InMemoryDiskTest : public ::testing::Test {
 protected:
  MemoryDisk files_;
  const quib::MakerDisk* disk_ = &files_.disk;
};

// Adds to `Base` the maker's settings, at their initial values, and an
// empty table, whose entries are released after the test.
template <typename Base>
class WithMakerRun : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    quib::InitMakerSettings(&settings_);
    memset(&table_, 0, sizeof(table_));
  }
  void TearDown() override {
    for (int32_t i = 0; i < table_.count; ++i) free(table_.entries[i].data);
    free(table_.entries);
    Base::TearDown();
  }

  // Entry `i`'s data inflated, or "<bad stream>".
  std::string Inflated(int32_t i) const {
    const quib::FileEntry& e = table_.entries[i];
    return Inflate(e.data, (size_t)e.compressed_size, (size_t)e.uncompressed_size);
  }

  quib::MakerSettings settings_;
  quib::FileTable table_;
};

// A run in a fresh current directory of the real disk.
using MakerTest = WithMakerRun<InTempDirTest>;

// A run on a disk held in memory.
using MemoryMakerTest = WithMakerRun<InMemoryDiskTest>;

}  // namespace quib_test

#endif  // QUIB_TESTS_MAKER_FIXTURE_H_
