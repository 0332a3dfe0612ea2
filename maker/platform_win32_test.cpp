// The Win32 search of the maker, on the real FindFirstFileA.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maker/platform.h"
#include "tests/maker_fixture.h"

namespace quib {
namespace {

using PlatformTest = quib_test::InTempDirTest;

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
  FindHandle* search = FindFirst("o\\*.txt", &data);
  ASSERT_NE(search, nullptr);
  first = true;
  const std::vector<std::string> maker_order = Collect([&](std::string* name) {
    if (!first && !FindNext(search, &data)) return false;
    first = false;
    *name = data.name;
    return true;
  });
  FindDone(search);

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

}  // namespace
}  // namespace quib
