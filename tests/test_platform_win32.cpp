// Windows way to make a file unopenable: hold it open with no sharing.
#include <windows.h>

#include "tests/test_util.h"

namespace quib_test {

intptr_t MakeUnopenable(const std::string& path) {
  WriteFile(path, "locked");
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) abort();
  return reinterpret_cast<intptr_t>(h);
}

void Release(intptr_t token, const std::string&) {
  CloseHandle(reinterpret_cast<HANDLE>(token));
}

}  // namespace quib_test
