// The POSIX stand-ins must find and open what Windows would.
#include "maker/platform.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maker/package_output.h"
#include "maker/script_reader.h"
#include "tests/find_all.h"
#include "tests/maker_fixture.h"
#include "tests/test_util.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using quib_test::FindAll;

using PlatformTest = quib_test::InTempDirTest;

// The system's disk, as the maker uses it.
const MakerDisk* const kDisk = SystemDisk();

// Opens a file to add, by its name in the package code page.
FILE* OpenToAdd(const char* path) {
  return kDisk->open_read(kDisk->context, path, kCodePageName);
}

// Opens a QUIBscript, by its name in the system's terms.
FILE* OpenScriptNamed(const char* path) {
  return kDisk->open_read(kDisk->context, path, kSystemName);
}

FILE* OpenToWrite(const char* path) {
  return kDisk->open_write(kDisk->context, path);
}

TEST_F(PlatformTest, SearchMatchesWildcardsWithoutCaseInOneOrder) {
  fs::create_directories("Data/Sub");
  for (const char* name : {"b", "a.TXT", "B c.txt", "_x", "Z", "a"}) {
    quib_test::WriteFile(std::string("Data/") + name, "");
  }
  struct Case {
    const char* pattern;
    const char* found;
  } cases[] = {
      {"data\\*", "./ ../ a a.TXT b B c.txt Sub/ Z _x "},
      {"DATA\\*.*", "./ ../ a a.TXT b B c.txt Sub/ Z _x "},
      {"Data\\*.txt", "a.TXT B c.txt "},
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
      {"data\\sub\\*", "./ ../ "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindAll(c.pattern), c.found) << c.pattern;
  }
  // A name without wildcards finds one entry, even where this volume holds
  // it in two cases: the one spelt so, or else the first.
  fs::create_directories("Case");
  quib_test::WriteFile("Case/x.txt", "");
  quib_test::WriteFile("Case/X.TXT", "");
  EXPECT_EQ(FindAll("case\\x.txt "), "x.txt ");
  EXPECT_EQ(FindAll("case\\X.TXT"), "X.TXT ");
  EXPECT_EQ(FindAll("case\\X.txt"), "X.TXT ");
  EXPECT_EQ(FindAll("case\\?.txt"), "X.TXT x.txt ");
  // The root has no "." and "..", in a search for them by name neither.
  EXPECT_EQ(FindAll("\\*").find("./ "), std::string::npos);
  EXPECT_EQ(FindAll("\\."), "<none>");
  EXPECT_EQ(FindAll("/tmp/.").rfind("tmp/", 0), 0u);
}

// Names on this file system are UTF-8; the maker's are of the package code
// page, 1252 in the tests.
TEST_F(PlatformTest, FoundNamesComeInTheCodePageAndOpenByIt) {
  fs::create_directories("Caf\xC3\xA9/\xC3\x9C");
  quib_test::WriteFile("Caf\xC3\xA9/\xC3\x9C/na\xC3\xAFve.txt", "bytes");
  quib_test::WriteFile("Caf\xC3\xA9/\xC3\x9C/\xE6\x97\xA5.txt", "");
  quib_test::WriteFile("Caf\xC3\xA9/\xC3\x9C/caf\xE9.txt", "");
  EXPECT_EQ(quib_test::FindAllWithRefusals("caf\xE9\\\xDC\\*.txt"),
            (std::vector<std::string>{
                "caf\xE9.txt|caf\xE9.txt|" + std::to_string(kTextNotUtf8),
                "na\xEFve.txt|na\xC3\xAFve.txt|0",
                "\xE6\x97\xA5.txt|\xE6\x97\xA5.txt|" + std::to_string(kTextNotInCodePage),
            }));
  FILE* f = OpenToAdd("caf\xE9\\\xDC\\NA\xEFVE.txt");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // The code page's bytes name the file; its UTF-8 name does not.
  EXPECT_EQ(OpenToAdd("Caf\xC3\xA9\\\xC3\x9C\\na\xC3\xAFve.txt"), nullptr);
  FILE* out = OpenToWrite("caf\xE9\\\xFC.exe");
  ASSERT_NE(out, nullptr);
  fclose(out);
  EXPECT_TRUE(fs::exists("Caf\xC3\xA9/\xC3\xBC.exe"));
  // 0x81 is the C1 control U+0081 of code page 1252, as on Windows, where
  // glibc's table holds no character for it.
  quib_test::WriteFile("\xC2\x81.txt", "c1");
  f = OpenToAdd("\x81.txt");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // Bytes that are none of the code page's characters do not convert: a
  // lead byte of 932 without its second byte.
  char text[8];
  EXPECT_EQ(CodePageToUtf8(932, "\x81", text, sizeof(text)), 1);
}

TEST_F(PlatformTest, PathsWithBackslashesAndOtherCaseOpen) {
  fs::create_directories("Dir/Inner");
  quib_test::WriteFile("Dir/Inner/File.bin", "bytes");
  FILE* f = OpenToAdd("dir\\INNER\\file.BIN");
  ASSERT_NE(f, nullptr);
  char buf[8] = {0};
  EXPECT_EQ(fread(buf, 1, sizeof(buf), f), 5u);
  fclose(f);
  EXPECT_STREQ(buf, "bytes");

  // A new output file lands in the existing directory, under the given name.
  FILE* out = OpenToWrite("DIR\\New.exe");
  ASSERT_NE(out, nullptr);
  fclose(out);
  EXPECT_TRUE(fs::exists("Dir/New.exe"));
}

TEST_F(PlatformTest, NamesAreResolvedByWindowsRulesBeforeTheyOpen) {
  fs::create_directories("Dir");
  quib_test::WriteFile("Dir/file.bin", "bytes");
  for (const char* name :
       {"dir\\FILE.bin ", "Dir\\file.bin. .", "dir.\\file.bin", "gone\\..\\Dir\\file.bin"}) {
    FILE* f = OpenToAdd(name);
    EXPECT_NE(f, nullptr) << name;
    if (f != nullptr) fclose(f);
  }
  struct Case {
    const char* name;
    int error;
  } refused[] = {
      {"Dir\\fi*e.bin", EINVAL},
      {"Dir\\file?bin", EINVAL},
      {"Dir\\a|b", EINVAL},
      {"Dir\\file.bin\\", EINVAL},
      {"Dir \\file.bin", ENOENT},
      {"...", EACCES},
      {"", ENOENT},
      {"Dir\\", EACCES},
  };
  for (const Case& c : refused) {
    errno = 0;
    EXPECT_EQ(OpenToAdd(c.name), nullptr) << c.name;
    EXPECT_EQ(errno, c.error) << c.name;
  }
  // A new QUIBfile takes its name without the trailing blanks and periods.
  FILE* out = OpenToWrite("dir\\Setup.exe . ");
  ASSERT_NE(out, nullptr);
  fclose(out);
  EXPECT_TRUE(fs::exists("Dir/Setup.exe"));
  EXPECT_FALSE(fs::exists("Dir/Setup.exe . "));
}

TEST_F(PlatformTest, AReplacedOutputKeepsItsPermissionsAndItsLink) {
  fs::create_directories("Dir/real");
  quib_test::WriteFile("Dir/real/Setup.exe", "old");
  ASSERT_EQ(chmod("Dir/real/Setup.exe", 0751), 0);
  fs::create_symlink("real/Setup.exe", "Dir/link.exe");
  int is_device = -1;
  EXPECT_EQ(kDisk->probe(kDisk->context, "dir\\LINK.exe", &is_device), 0);
  EXPECT_EQ(is_device, 0);
  char temp[kTempNameSize];
  FILE* f = CreateFileBeside(kDisk, "dir\\LINK.exe", temp, sizeof(temp));
  ASSERT_NE(f, nullptr);
  // Beside the file that the link leads to, so that the move stays on its
  // volume.
  EXPECT_EQ(fs::path(temp).parent_path(), fs::current_path() / "Dir/real");
  EXPECT_GE(fputs("new", f), 0);
  ASSERT_EQ(fclose(f), 0);
  EXPECT_EQ(kDisk->replace(kDisk->context, temp, "dir\\LINK.exe"), 0);
  EXPECT_TRUE(fs::is_symlink("Dir/link.exe"));
  EXPECT_EQ(quib_test::ReadFile("Dir/real/Setup.exe"), "new");
  struct stat info;
  ASSERT_EQ(stat("Dir/real/Setup.exe", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0751u);
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(PlatformTest, OutputsAreProbedAsTheyWouldOpen) {
  fs::create_directories("Dir");
  struct Case {
    const char* name;
    int error, is_device;
  } cases[] = {
      {"Dir\\new.exe", 0, 0}, {"nowhere\\new.exe", 0, 0}, {"Dir", EACCES, 0},
      {"Dir\\", EACCES, 0},   {"a*b.exe", EINVAL, 0},     {"\\dev\\null", 0, 1},
  };
  for (const Case& c : cases) {
    int is_device = -1;
    EXPECT_EQ(kDisk->probe(kDisk->context, c.name, &is_device), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(is_device, c.is_device) << c.name;
    }
  }
  // Where no file can be made, creating one says why.
  char temp[kTempNameSize];
  errno = 0;
  EXPECT_EQ(CreateFileBeside(kDisk, "nowhere\\new.exe", temp, sizeof(temp)), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

// Pipes, sockets and devices: no Windows volume holds them, and reading a
// pipe may wait forever. Every step here would hang if a pipe were opened
// the ordinary way, so a stuck test ends itself.
class NotRegularFileTest : public quib_test::MakerTest {
 protected:
  void SetUp() override {
    quib_test::MakerTest::SetUp();
    alarm(60);
    fs::create_directories("d");
    quib_test::WriteFile("d/a.txt", "a");
    quib_test::WriteFile("d/z.txt", "z");
    ASSERT_EQ(mkfifo("d/pipe.txt", 0644), 0);
    ASSERT_EQ(symlink("/dev/null", "d/null.txt"), 0);
  }
  void TearDown() override {
    alarm(0);
    quib_test::MakerTest::TearDown();
  }

  // Reads `script` and returns what it printed, after the reader's heading.
  std::string Read(const std::string& script, int* result) {
    quib_test::WriteFile("s.qsc", script);
    FILE* f = OpenScriptNamed("s.qsc");
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return "";
    testing::internal::CaptureStdout();
    *result = ReadScript(kDisk, f, &settings_, &table_);
    fclose(f);
    return testing::internal::GetCapturedStdout().substr(44);
  }
};

TEST_F(NotRegularFileTest, ASearchPassesOverThemAndANameGivenDirectlyIsRefused) {
  EXPECT_EQ(FindAll("d\\*"), "./ ../ a.txt null.txt| pipe.txt| z.txt ");
  int result = -1;
  std::string out = Read("AddFile d\\*.txt\n", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(table_.count, 2);
  EXPECT_EQ(out.find("pipe"), std::string::npos) << out;
  EXPECT_STREQ(table_.entries[1].file_name, "z.txt");
  // Found only a pipe: passed over as a directory is, which is no error.
  EXPECT_EQ(Read("AddFile d\\pip?.txt\n", &result), "");
  EXPECT_EQ(result, 0);
  for (const char* name : {"d\\pipe.txt", "D\\NULL.TXT "}) {
    EXPECT_EQ(Read(std::string("Name n\nAddFile ") + name + "\n", &result),
              "Name set to: \"n\"\nAddFile failed on line 2 (not a regular file)\n")
        << name;
    EXPECT_EQ(result, 1);
  }
  EXPECT_EQ(table_.count, 2);
}

TEST_F(NotRegularFileTest, OpeningOneIsRefusedAtOnce) {
  for (FILE* (*open)(const char*) : {OpenScriptNamed, OpenToAdd, OpenToWrite}) {
    errno = 0;
    EXPECT_EQ(open("d\\pipe.txt"), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(OpenToAdd("d\\null.txt"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // A device may take a QUIBfile, as the null device does on Windows.
  FILE* out = OpenToWrite("d\\null.txt");
  ASSERT_NE(out, nullptr);
  EXPECT_GE(fputs("gone", out), 0);
  EXPECT_EQ(fclose(out), 0);
}

// A search tells a link from what it leads to, and still gives what it
// leads to: a folder, a file, or nothing.
TEST_F(PlatformTest, LinksAreToldFromWhatTheyLeadTo) {
  fs::create_directories("d/real");
  quib_test::WriteFile("d/file.txt", "f");
  fs::create_directory_symlink("real", "d/folder-link");
  fs::create_symlink("file.txt", "d/file-link");
  fs::create_symlink("nothing", "d/dangling");
  fs::create_directory_symlink("..", "d/real/up");
  struct Case {
    const char* pattern;
    const char* name;
    int is_directory, is_link;
  } cases[] = {
      {"d\\real", "real", 1, 0},
      {"d\\file.txt", "file.txt", 0, 0},
      {"d\\folder-link", "folder-link", 1, 1},
      {"d\\file-link", "file-link", 0, 1},
      {"d\\dangling", "dangling", 0, 1},
      {"d\\real\\up", "up", 1, 1},
  };
  for (const Case& c : cases) {
    FindData found;
    FindHandle* search = kDisk->find_first(kDisk->context, c.pattern, &found);
    ASSERT_NE(search, nullptr) << c.pattern;
    EXPECT_STREQ(found.name, c.name);
    EXPECT_EQ(found.is_directory, c.is_directory) << c.pattern;
    EXPECT_EQ(found.is_link, c.is_link) << c.pattern;
    EXPECT_EQ(found.is_special, 0) << c.pattern;
    kDisk->find_done(search);
  }
}

TEST_F(PlatformTest, DirectoriesDoNotOpenAsFiles) {
  fs::create_directories("adir");
  errno = 0;
  EXPECT_EQ(OpenToWrite("adir"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(OpenScriptNamed("adir"), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(OpenToAdd("nope"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformTest, AnExtractionFollowsNoLinkAndWaitsOnNoPipe) {
  fs::create_directories("outside");
  quib_test::WriteFile("outside/target.txt", "kept");
  ExtractRoot root;
  // Named as Windows names it.
  ASSERT_EQ(OpenExtractRoot("out\\sub", &root), 0);
  EXPECT_TRUE(fs::is_directory("out/sub"));
  fs::create_directory_symlink("../../outside", "out/sub/link");
  fs::create_symlink("../../outside/target.txt", "out/sub/file.txt");
  ASSERT_EQ(mkfifo("out/sub/pipe", 0666), 0);
  struct Case {
    const char* path;
    int replace, error;
  } cases[] = {
      {"link/x.txt", 0, ENOTDIR}, {"LINK/x.txt", 1, ENOTDIR}, {"file.txt", 0, EINVAL},
      {"file.txt", 1, EINVAL},    {"pipe", 0, EINVAL},        {"pipe", 1, EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(CreateExtractFile(&root, c.path, c.replace), nullptr) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
  }
  EXPECT_EQ(quib_test::ReadFile("outside/target.txt"), "kept");
  EXPECT_FALSE(fs::exists("outside/x.txt"));
  // The root itself may be a link: the user named it.
  ExtractRoot linked;
  ASSERT_EQ(OpenExtractRoot("out/sub/link", &linked), 0);
  FILE* f = CreateExtractFile(&linked, "y.txt", 0);
  ASSERT_NE(f, nullptr);
  fclose(f);
  EXPECT_TRUE(fs::exists("outside/y.txt"));
}

}  // namespace
}  // namespace quib
