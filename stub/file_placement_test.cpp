#include "stub/file_placement.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <string>

#include "stub/package_loader.h"
#include "stub/path_variables.h"
#include "stub/resources/resource.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

bool IsDirectory(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(CreateDirectoriesTest, CreatesEveryMissingLevel) {
  const std::string base = quib_test::MakeTempDir();
  CreateDirectories((base + "\\one\\two\\three").c_str());
  EXPECT_TRUE(IsDirectory(base + "\\one"));
  EXPECT_TRUE(IsDirectory(base + "\\one\\two"));
  EXPECT_TRUE(IsDirectory(base + "\\one\\two\\three"));
  // Levels that exist already are no obstacle.
  CreateDirectories((base + "\\one\\two\\four").c_str());
  EXPECT_TRUE(IsDirectory(base + "\\one\\two\\four"));
}

TEST(CreateDirectoriesTest, ReportsTheReasonOfTheOutermostDirectoryThatCannotBeMade) {
  const std::string base = quib_test::MakeTempDir();
  EXPECT_EQ(CreateDirectories((base + "\\new\\deeper").c_str()), 0u);
  // There already, with a backslash at the end or not.
  EXPECT_EQ(CreateDirectories((base + "\\new\\deeper").c_str()), 0u);
  EXPECT_EQ(CreateDirectories((base + "\\new\\").c_str()), 0u);
  // Below a file: the file's own directory level fails, not the path below.
  quib_test::WriteFile(base + "\\file", "x");
  EXPECT_EQ(CreateDirectories((base + "\\file\\a\\b").c_str()), (uint32_t)ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(IsDirectory(base + "\\file\\a"));
  // On a drive that does not exist.
  EXPECT_NE(CreateDirectories("B:\\quib\\x"), 0u);
}

TEST(CreateDirectoriesTest, RelativePathsAreCutAtEveryBackslash) {
  const std::string base = quib_test::MakeTempDir();
  char old_dir[MAX_PATH];
  GetCurrentDirectoryA(sizeof(old_dir), old_dir);
  ASSERT_TRUE(SetCurrentDirectoryA(base.c_str()));
  CreateDirectories("rel\\deeper");
  SetCurrentDirectoryA(old_dir);
  EXPECT_TRUE(IsDirectory(base + "\\rel\\deeper"));
}

// A window with the progress bar and status line of the install dialog.
class ProgressWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    window_ = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 20, window_,
                    reinterpret_cast<HMENU>(IDC_PROGRESS), nullptr, nullptr);
    CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 40, 300, 20, window_,
                    reinterpret_cast<HMENU>(IDC_STATUS), nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  HWND window_ = nullptr;
};

TEST_F(ProgressWindowTest, BarReachesTheNumberOfFilesAndTheStatusShowsTheLastTarget) {
  const std::string dir = quib_test::MakeTempDir();
  quib_test::PackageSpec spec;
  spec.files = {{"a.txt", "a"}, {"b\\b.txt", "bb"}, {"c.txt", ""}};
  const std::string package = dir + "\\p.exe";
  quib_test::WriteFile(package, quib_test::MakePackage(spec, dir));
  ASSERT_EQ(LoadPackage(package.c_str(), kPackageOffset), kLoadOk);
  std::string install_dir = dir + "\\inst\\";
  g_install_dir_reference = &install_dir[0];
  PlaceFiles(window_, install_dir.c_str());
  g_install_dir_reference = nullptr;

  HWND bar = GetDlgItem(window_, IDC_PROGRESS);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 3);  // the maximum
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);   // the minimum
  char status[MAX_PATH] = "";
  GetDlgItemTextA(window_, IDC_STATUS, status, sizeof(status));
  EXPECT_EQ(std::string(status), install_dir + "c.txt");
  EXPECT_EQ(quib_test::ReadFile(install_dir + "b\\b.txt"), "bb");
  EXPECT_EQ(quib_test::ReadFile(install_dir + "c.txt"), "");
}

}  // namespace
}  // namespace quib

namespace quib {
namespace {

// An entry of the package for `content`, whose zlib stream is kept in
// `stream`.
PackageEntry EntryOf(const std::string& content, std::string* stream) {
  uLongf n = compressBound((uLong)content.size());
  stream->assign(n, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(&(*stream)[0]), &n,
                     reinterpret_cast<const Bytef*>(content.data()), (uLong)content.size()),
            Z_OK);
  PackageEntry entry = {};
  entry.compressed_data = reinterpret_cast<unsigned char*>(&(*stream)[0]);
  entry.compressed_size = (uint32_t)n;
  entry.uncompressed_size = (uint32_t)content.size();
  return entry;
}

// A file placed over one that is there already, also a hidden one, which
// cannot be replaced as it is, and into a directory that an earlier file
// of the run has just made. Each target is a new file: none keeps the
// attributes of the file it replaced.
TEST(PlaceFileTest, ReplacesExistingFilesAndFillsOneDirectoryAfterAnother) {
  const std::string base = quib_test::MakeTempDir();
  const std::string content = "new bytes";
  std::string stream;
  PackageEntry entry = EntryOf(content, &stream);

  const std::string plain = base + "\\plain.txt", hidden = base + "\\hidden.txt";
  quib_test::WriteFile(plain, "old and longer bytes");
  quib_test::WriteFile(hidden, "old");
  ASSERT_TRUE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const std::string targets[] = {plain, hidden, base + "\\a\\one.txt", base + "\\a\\two.txt",
                                 base + "\\b\\three.txt"};
  char last_dir[kPathFieldSize] = "";
  for (const std::string& target : targets) {
    PlaceFile(&entry, target.c_str(), last_dir);
    EXPECT_EQ(quib_test::ReadFile(target), content) << target;
    EXPECT_EQ(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << target;
  }
}

// A target that is a second name of a file elsewhere, as a hard link makes
// it: the target gets a file of its own, and the file elsewhere keeps its
// bytes.
TEST(PlaceFileTest, ALinkedTargetGetsAFileOfItsOwn) {
  const std::string base = quib_test::MakeTempDir();
  const std::string elsewhere = base + "\\elsewhere.txt", inst = base + "\\inst";
  const std::string target = inst + "\\linked.txt";
  ASSERT_TRUE(CreateDirectoryA(inst.c_str(), nullptr));
  quib_test::WriteFile(elsewhere, "the other file's bytes");
  ASSERT_TRUE(CreateHardLinkA(target.c_str(), elsewhere.c_str(), nullptr));
  std::string stream;
  PackageEntry entry = EntryOf("new bytes", &stream);
  char last_dir[kPathFieldSize] = "";
  PlaceFile(&entry, target.c_str(), last_dir);
  EXPECT_EQ(quib_test::ReadFile(target), "new bytes");
  EXPECT_EQ(quib_test::ReadFile(elsewhere), "the other file's bytes");
}

// Bytes that the package check kept are placed as they are, without the
// stream, and released.
TEST(PlaceFileTest, PlacesTheBytesThatTheCheckKept) {
  const std::string base = quib_test::MakeTempDir();
  std::string stream;
  PackageEntry entry = EntryOf("the stream's own bytes", &stream);
  // The stream would not inflate any more.
  stream[2] = (char)~stream[2];
  const std::string kept = "kept bytes";
  entry.inflated = static_cast<unsigned char*>(GlobalAlloc(GMEM_FIXED, kept.size()));
  ASSERT_NE(entry.inflated, nullptr);
  CopyMemory(entry.inflated, kept.data(), kept.size());
  entry.uncompressed_size = (uint32_t)kept.size();
  const std::string target = base + "\\kept.txt";
  char last_dir[kPathFieldSize] = "";
  PlaceFile(&entry, target.c_str(), last_dir);
  EXPECT_EQ(quib_test::ReadFile(target), kept);
  EXPECT_EQ(entry.inflated, nullptr);
}

}  // namespace
}  // namespace quib
