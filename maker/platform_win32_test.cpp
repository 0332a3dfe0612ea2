// The Win32 search of the maker, on the real FindFirstFileA.
#include <errno.h>
#include <stdio.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maker/platform.h"
#include "tests/find_all.h"
#include "tests/maker_fixture.h"

namespace quib {
namespace {

using PlatformTest = quib_test::InTempDirTest;

// Opens a file to add, by its name in the package code page, on the
// system's disk.
FILE* OpenToAdd(const char* path) {
  return SystemDisk()->open_read(nullptr, path, kCodePageName);
}

// The names in the order that `next` hands them out.
template <typename Step>
std::vector<std::string> Collect(Step next) {
  std::vector<std::string> names;
  std::string name;
  while (next(&name)) names.push_back(name);
  return names;
}

TEST_F(PlatformTest, SearchesHandOutTheSortedOrderWhateverTheVolumeKeeps) {
  ASSERT_TRUE(CreateDirectoryA("o", nullptr));
  // Letters beyond ASCII: the volume sorts them by their Unicode capitals,
  // the maker by bytes.
  for (const char* name :
       {"f.txt", "\xE9.txt", "\xCA.txt", "\xC9x.txt", "_u.txt", "Z.txt", "b.txt", "A.txt"}) {
    HANDLE h = CreateFileA((std::string("o\\") + name).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    CloseHandle(h);
  }
  WIN32_FIND_DATAA raw_data;
  HANDLE raw = FindFirstFileA("o\\*.txt", &raw_data);
  ASSERT_NE(raw, INVALID_HANDLE_VALUE);
  bool first = true;
  const std::vector<std::string> volume_order = Collect([&](std::string* name) {
    if (!first && !FindNextFileA(raw, &raw_data)) return false;
    first = false;
    *name = raw_data.cFileName;
    return true;
  });
  FindClose(raw);

  FindData data;
  const MakerDisk* disk = SystemDisk();
  FindHandle* search = disk->find_first(disk->context, "o\\*.txt", &data);
  ASSERT_NE(search, nullptr);
  first = true;
  const std::vector<std::string> maker_order = Collect([&](std::string* name) {
    if (!first && !disk->find_next(search, &data)) return false;
    first = false;
    *name = data.name;
    return true;
  });
  disk->find_done(search);

  // By the names with the ASCII letters upper-cased, byte by byte: "_" after
  // the letters, the bytes above 127 last and as they are.
  const std::vector<std::string> sorted = {"A.txt",  "b.txt",     "f.txt",    "Z.txt",
                                           "_u.txt", "\xC9x.txt", "\xCA.txt", "\xE9.txt"};
  EXPECT_EQ(maker_order, sorted);
  std::vector<std::string> found = volume_order;
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected = sorted;
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(found, expected) << "the volume holds other names";
  if (volume_order == sorted) GTEST_SKIP() << "this volume hands the names out sorted already";
}

// The search goes through the wide-character API: names come in the ANSI
// code page (1252 in the tests) where it holds them, and are refused by
// name where it does not, instead of arriving with "?" in them; the files
// open by the names found.
TEST_F(PlatformTest, WideNamesComeInTheCodePageOrAreRefused) {
  ASSERT_TRUE(CreateDirectoryW(L"w", nullptr));
  for (const wchar_t* name : {L"w\\caf\x00E9.txt", L"w\\\x65E5\x672C.txt", L"w\\\x0100.txt"}) {
    HANDLE h =
        CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "ab", 2, &written, nullptr);
    CloseHandle(h);
  }
  const std::string refused = std::to_string(kTextNotInCodePage);
  EXPECT_EQ(quib_test::FindAllWithRefusals("w\\*.txt"),
            (std::vector<std::string>{
                "caf\xE9.txt|caf\xC3\xA9.txt|0",
                // Ā would be "A" by best fit.
                "\xC4\x80.txt|\xC4\x80.txt|" + refused,
                "\xE6\x97\xA5\xE6\x9C\xAC.txt|\xE6\x97\xA5\xE6\x9C\xAC.txt|" + refused,
            }));
  FILE* f = OpenToAdd("w\\CAF\xC9.TXT");
  ASSERT_NE(f, nullptr);
  char buf[4] = {0};
  EXPECT_EQ(fread(buf, 1, sizeof(buf), f), 2u);
  fclose(f);
}

// A device is never opened for a file to add: not by a name that Windows
// keeps for one, whatever the folder, nor when a name leads to something
// else than a file on a disk.
TEST_F(PlatformTest, DevicesAndPipesDoNotOpenAsFilesToAdd) {
  for (const char* name : {"NUL", "nul.txt", "sub\\COM1", "C:\\x\\conin$", "lpt1 .log"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(OpenToAdd(name), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  char pipe_name[64];
  snprintf(pipe_name, sizeof(pipe_name), "\\\\.\\pipe\\quib-test-%lu", GetCurrentProcessId());
  HANDLE pipe =
      CreateNamedPipeA(pipe_name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 64, 64, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  errno = 0;
  EXPECT_EQ(OpenToAdd(pipe_name), nullptr);
  EXPECT_EQ(errno, EINVAL);
  CloseHandle(pipe);
  // A file of a name close to a device's opens.
  FILE* made = fopen("nula.txt", "wb");
  ASSERT_NE(made, nullptr);
  fclose(made);
  FILE* f = OpenToAdd("nula.txt");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) fclose(f);
}

}  // namespace
}  // namespace quib
