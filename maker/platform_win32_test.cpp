// The Win32 search of the maker, on the real FindFirstFileA.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "maker/name_rules.h"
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

  const auto by_key = [](const std::string& a, const std::string& b) {
    return CompareFoundNames(a.c_str(), b.c_str()) < 0;
  };
  std::vector<std::string> sorted = volume_order;
  std::sort(sorted.begin(), sorted.end(), by_key);
  EXPECT_EQ(maker_order, sorted);
  ASSERT_EQ(sorted.size(), 8u);
  if (volume_order == sorted) GTEST_SKIP() << "this volume hands the names out sorted already";
}

}  // namespace
}  // namespace quib
