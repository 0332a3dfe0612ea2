// The disk in memory must stand for a Windows volume: searches find the
// names that Windows finds, in the makers' order, and names open or are
// refused as they would be on Windows.
#include "tests/memory_disk.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/find_all.h"
#include "tests/maker_fixture.h"

namespace quib_test {
namespace {

using quib::kCodePageName;
using quib::kSystemName;

// A tree of folders and files on a disk in memory.
class MemoryDiskTest : public InMemoryDiskTest {
 protected:
  void SetUp() override {
    // No slash in front, so the tree is built under the current folder, "work", and not in the
    // root.
    files_.AddFolder("Data/Sub/Deeper");
    // Added out of order, so that the sorted results below come from the search and not from the
    // order of adding. Each file holds its own name as its bytes, which the reading test relies
    // on.
    for (const char* name : {"b", "a.TXT", "B c.txt", "_x", "Z", "a", "caf\xC3\xA9.txt"}) {
      files_.AddFile(std::string("Data/") + name, name);
    }
    files_.AddFile("Data/Sub/in.txt", "in");
    files_.AddFile("top.txt", "top");
    // The slash in front puts this file in the root beside "work", where only patterns such as
    // "\*" and "..\r*" reach it.
    files_.AddFile("/root.txt", "");
  }
};

// As the system's disk finds them on POSIX (maker/platform_posix_test.cpp
// holds it to Windows's rules).
TEST_F(MemoryDiskTest, SearchesFindWhatWindowsFinds) {
  // `found` lists the names in the order found, each followed by a space, with a "/" after a
  // folder's name. Patterns and results are in the code page, so the "é" set up as C3 A9 is E9
  // here.
  struct Case {
    const char* pattern;
    const char* found;
  } cases[] = {
      {"data\\*", "./ ../ a a.TXT b B c.txt caf\xE9.txt Sub/ Z _x "},
      {"DATA\\*.*", "./ ../ a a.TXT b B c.txt caf\xE9.txt Sub/ Z _x "},
      {"Data\\*.txt", "a.TXT B c.txt caf\xE9.txt "},
      {"Data\\?", "a b Z "},
      {"Data\\*.", "a b Sub/ Z _x "},
      {"Data\\a.", "a "},
      {"Data\\A* ", "a a.TXT "},
      {"data.\\a", "a "},
      {"Data\\none\\..\\b", "b "},
      {"Data\\.", "Data/ "},
      {"Data\\*|", "<none>"},
      {"Da*a\\b", "<none>"},
      {"Data/s?B", "Sub/ "},
      {"data\\A.txt", "a.TXT "},
      {"Data\\nothing*", "<none>"},
      {"Missing\\*", "<none>"},
      {"Data\\", "<none>"},
      {"data\\sub\\*", "./ ../ Deeper/ in.txt "},
      {"*", "./ ../ Data/ top.txt "},
      {"C:*", "./ ../ Data/ top.txt "},
      {"top.txt", "top.txt "},
      {"Data\\Sub\\Deeper\\..\\*", "./ ../ Deeper/ in.txt "},
      {"data\\sub\\deeper\\*", "./ ../ "},
      {"DATA\\caf\xE9.*", "caf\xE9.txt "},
      // The root of the volume holds no "." and "..".
      {"\\*", "root.txt work/ "},
      {"..\\r*", "root.txt "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindAll(c.pattern, disk_), c.found) << c.pattern;
  }
  // The entry carries both spellings of its name: E9 for the code page and C3 A9 for UTF-8.
  EXPECT_EQ(FindAllWithRefusals("data\\caf*", disk_),
            (std::vector<std::string>{"caf\xE9.txt|caf\xC3\xA9.txt|0"}));
}

TEST_F(MemoryDiskTest, NamesOpenAndAreRefusedAsWindowsHasThem) {
  // `names` tells how the bytes of `name` are read, and `error` is the errno value expected, 0
  // when the file opens. C3 A9 finds "café.txt" as a system name, but as a code page name it
  // spells other characters and gives ENOENT.
  struct Case {
    const char* name;
    int names;
    int error;
  } cases[] = {
      {"data\\SUB\\IN.txt", kCodePageName, 0}, {"Data\\sub\\in.txt. .", kCodePageName, 0},
      {"gone\\..\\top.txt", kCodePageName, 0}, {"C:data\\caf\xE9.txt", kCodePageName, 0},
      {"\\work\\top.txt", kCodePageName, 0},   {"Data/caf\xC3\xA9.txt", kSystemName, 0},
      {"\\top.txt", kCodePageName, ENOENT},    {"Data\\caf\xC3\xA9.txt", kCodePageName, ENOENT},
      {"Data", kCodePageName, EACCES},         {"Data\\", kCodePageName, EACCES},
      {"top.txt\\", kCodePageName, EINVAL},    {"Data\\a*", kCodePageName, EINVAL},
      {"Data\\a|b", kCodePageName, EINVAL},    {"Data \\a", kCodePageName, ENOENT},
      {"missing\\a", kCodePageName, ENOENT},   {"", kCodePageName, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    FILE* f = disk_->open_read(disk_->context, c.name, c.names);
    // errno counts only when the open failed.
    EXPECT_EQ(f == nullptr ? errno : 0, c.error);
    // The disk owns the bytes behind the stream and releases them in its destructor, so the stream
    // is closed first.
    if (f != nullptr) fclose(f);
  }
  FILE* f = disk_->open_read(disk_->context, "DATA\\b", kCodePageName);
  ASSERT_NE(f, nullptr);
  // One byte is read into the zeroed buffer, which leaves it terminated for the string comparison.
  char bytes[8] = {0};
  EXPECT_EQ(fread(bytes, 1, sizeof(bytes), f), 1u);
  EXPECT_STREQ(bytes, "b");
  fclose(f);
}

TEST(MemoryDiskWritesTest, FilesAreMadeReplacedAndRemovedByTheirWindowsNames) {
  MemoryDisk memory;
  const quib::MakerDisk* disk = &memory.disk;
  memory.AddFile("Out/Old.exe", "old");
  FILE* f = disk->create_new(disk->context, "out\\new.tmp");
  ASSERT_NE(f, nullptr);
  EXPECT_GE(fputs("new", f), 0);
  // The written bytes can be read from the disk only once the stream is closed.
  EXPECT_EQ(fclose(f), 0);
  errno = 0;
  // The entry exists from the first create_new on, and its name matches in any letter case.
  EXPECT_EQ(disk->create_new(disk->context, "OUT\\NEW.TMP"), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(disk->replace(disk->context, "out\\new.tmp", "out\\old.exe"), 0);
  EXPECT_EQ(memory.Bytes("Out/Old.exe"), "new");
  // The replacement moves the entry: "new.tmp" is gone and the old "Old.exe" dropped, which leaves
  // one name.
  EXPECT_EQ(memory.Names("Out").size(), 1u);
  f = disk->open_write(disk->context, "out\\other.exe");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fclose(f), 0);
  // An empty file gives "", distinct from the "<missing>" expected after the removal.
  EXPECT_EQ(memory.Bytes("Out/other.exe"), "");
  disk->remove(disk->context, "OUT\\OTHER.EXE");
  EXPECT_EQ(memory.Bytes("Out/other.exe"), "<missing>");
  // The missing source is reported before the target is touched.
  EXPECT_EQ(disk->replace(disk->context, "out\\gone.tmp", "out\\old.exe"), ENOENT);
}

}  // namespace
}  // namespace quib_test
