// POSIX way to make a file unopenable even for root: a link to nothing.
#include <unistd.h>

#include "tests/test_util.h"

namespace quib_test {

intptr_t MakeUnopenable(const std::string& path) {
  unlink(path.c_str());
  if (symlink("quib-test-no-such-target", path.c_str()) != 0) abort();
  return 0;
}

void Release(intptr_t, const std::string& path) {
  unlink(path.c_str());
}

}  // namespace quib_test
