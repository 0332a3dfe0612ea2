// The temporary names beside an output, the one loop that both makers
// create them with, and the QUIBfile's output on it: on a disk held in
// memory, which keeps Windows's rules, and on a disk that refuses on cue.
#include "maker/disk.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "maker/package_output.h"
#include "tests/maker_fixture.h"
#include "tests/memory_disk.h"

namespace quib {
namespace {

using DiskTest = quib_test::InMemoryDiskTest;

TEST(TempFileNameTest, TheFolderThenFourHexadecimalDigits) {
  char temp[32];
  ASSERT_TRUE(TempFileName("", 0, temp, sizeof(temp)));
  EXPECT_STREQ(temp, "~qb0000.tmp");
  ASSERT_TRUE(TempFileName("out\\", 0xBEEF, temp, sizeof(temp)));
  EXPECT_STREQ(temp, "out\\~qbbeef.tmp");
  ASSERT_TRUE(TempFileName("C:", kLastTempNumber, temp, sizeof(temp)));
  EXPECT_STREQ(temp, "C:~qbffff.tmp");
  // "out\~qb0000.tmp" is 15 characters: it needs 16 bytes.
  EXPECT_TRUE(TempFileName("out\\", 0, temp, 16));
  EXPECT_FALSE(TempFileName("out\\", 0, temp, 15));
}

TEST_F(DiskTest, ANewFileGoesBesideTheOutputUnderTheFirstFreeName) {
  files_.AddFolder("Out/Sub");
  files_.AddFile("Out/Sub/~qb0000.tmp", "left behind");
  files_.AddFolder("Out/Sub/~qb0001.tmp");
  struct Case {
    const char* output;
    const char* temp;
  } cases[] = {
      {"setup.exe", "~qb0000.tmp"},
      {"out\\SUB\\setup.exe", "out\\SUB\\~qb0002.tmp"},
      {"out/sub/setup.exe", "out/sub/~qb0002.tmp"},
      // The current folder of drive C.
      {"C:setup.exe", "C:~qb0000.tmp"},
      {"C:\\work\\out\\sub\\setup.exe", "C:\\work\\out\\sub\\~qb0002.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    char temp[kTempNameSize];
    FILE* f = CreateFileBeside(disk_, c.output, temp, sizeof(temp));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(temp, c.temp);
    EXPECT_GE(fputs("new", f), 0);
    EXPECT_EQ(fclose(f), 0);
    disk_->remove(disk_->context, temp);
  }
  EXPECT_EQ(files_.Bytes("out/sub/~qb0000.tmp"), "left behind");
  errno = 0;
  char temp[kTempNameSize];
  EXPECT_EQ(CreateFileBeside(disk_, "missing\\setup.exe", temp, sizeof(temp)), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(CreateFileBeside(disk_, "out\\sub\\setup.exe", temp, 19), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

// A disk whose create_new refuses every name with `error`, counting them.
struct RefusingDisk {
  int error;
  unsigned tried;
};

int NoFolderError(void*, const char*, char* folder, size_t) {
  folder[0] = 0;
  return 0;
}

FILE* RefuseNew(void* context, const char*) {
  RefusingDisk* refusing = static_cast<RefusingDisk*>(context);
  refusing->tried++;
  errno = refusing->error;
  return nullptr;
}

TEST(CreateFileBesideTest, TriesEveryNumberWhileNamesAreTakenAndStopsAtAnyOtherRefusal) {
  for (int error : {EEXIST, EACCES}) {
    RefusingDisk refusing = {error, 0};
    MakerDisk disk;
    memset(&disk, 0, sizeof(disk));
    disk.context = &refusing;
    disk.folder_beside = NoFolderError;
    disk.create_new = RefuseNew;
    char temp[32];
    errno = 0;
    EXPECT_EQ(CreateFileBeside(&disk, "x.exe", temp, sizeof(temp)), nullptr);
    EXPECT_EQ(errno, error);
    EXPECT_EQ(refusing.tried, error == EEXIST ? kLastTempNumber + 1 : 1u);
  }
}

// The QUIBfile's way to the output: beside it, then over it in one step,
// or not at all.
class OutputTest : public quib_test::InMemoryDiskTest {
 protected:
  // Writes `bytes` to the output `path` as the driver does, with a write
  // that fails with `write_error` when it is not 0. Returns FinishOutput's
  // result, or OpenOutput's refusal.
  int Write(const char* path, const std::string& bytes, int write_error = 0) {
    replace_failed_ = -1;
    const int refused = OpenOutput(disk_, path, &output_);
    if (refused != 0) return refused;
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), output_.stream), bytes.size());
    const int error = FinishOutput(disk_, &output_, path, write_error);
    replace_failed_ = output_.replace_failed;
    return error;
  }

  OutputFile output_;
  int replace_failed_ = -1;
};

TEST_F(OutputTest, TheNewFileTakesTheOutputsPlaceWholeOrNotAtAll) {
  files_.AddFile("Dir/Setup.exe", "old");
  EXPECT_EQ(Write("dir\\SETUP.exe", "new"), 0);
  EXPECT_EQ(replace_failed_, 0);
  EXPECT_EQ(files_.Bytes("dir/setup.exe"), "new");
  EXPECT_EQ(files_.Names("Dir").size(), 1u);
  EXPECT_EQ(Write("Dir\\new.exe", "made"), 0);
  EXPECT_EQ(files_.Bytes("Dir/new.exe"), "made");

  // A failed write, or a target that cannot be replaced, leaves the old
  // file, and no temporary file.
  EXPECT_EQ(Write("dir\\setup.exe", "lost", ENOSPC), ENOSPC);
  EXPECT_EQ(replace_failed_, 0);
  files_.HoldOpen("Dir/Setup.exe");
  EXPECT_EQ(Write("dir\\setup.exe", "lost"), EACCES);
  EXPECT_EQ(replace_failed_, 1);
  EXPECT_EQ(files_.Bytes("dir/setup.exe"), "new");
  EXPECT_EQ(files_.Names("Dir").size(), 2u);
}

TEST_F(OutputTest, OutputsAreRefusedBeforeAnythingIsMadeAndADeviceIsWrittenDirectly) {
  files_.AddFolder("Dir");
  files_.AddFile("Dir/Locked.exe", "kept");
  files_.MakeReadOnly("Dir/Locked.exe");
  files_.AddDevice("NUL");
  files_.AddPipe("Dir/pipe");
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"Dir", EACCES},          {"Dir\\", EACCES},   {"dir\\locked.exe", EACCES},
      {"Dir\\pipe", EINVAL},    {"a*b.exe", EINVAL}, {"missing\\setup.exe", ENOENT},
      {"Dir\\a.exe\\", ENOENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Write(c.path, "never"), c.error) << c.path;
  }
  EXPECT_EQ(files_.Names("Dir"), (std::vector<std::string>{"Locked.exe", "pipe"}));
  EXPECT_EQ(files_.Bytes("Dir/Locked.exe"), "kept");
  EXPECT_EQ(Write("nul", "to the device"), 0);
  EXPECT_EQ(output_.is_device, 1);
  EXPECT_STREQ(output_.temp, "");
  EXPECT_EQ(files_.Names(""), (std::vector<std::string>{"Dir", "NUL"}));
  EXPECT_EQ(files_.Bytes("NUL"), "<missing>");
}

}  // namespace
}  // namespace quib
