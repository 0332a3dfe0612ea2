#include "stub/end_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "stub/command_line.h"
#include "stub/last_error.h"

namespace quib {
namespace {

// The thread's error as it is, and a failure that set none still counted
// as one.
TEST(LastErrorTest, IsTheThreadsErrorAndNeverZero) {
  const struct {
    DWORD set;
    uint32_t expected;
  } cases[] = {
      {ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {ERROR_DISK_FULL, ERROR_DISK_FULL},
      {ERROR_CANCELLED, ERROR_CANCELLED},
      {0, ERROR_GEN_FAILURE},
  };
  for (const auto& c : cases) {
    SetLastError(c.set);
    EXPECT_EQ(LastError(), c.expected) << "set " << c.set;
  }
}

// Under /quiet and under /passive nobody is asked: no box, and the answer
// that ends the run. (A box shown here would wait for an answer and fail
// the test by its timeout.)
TEST(ShowMessageTest, AsksNobodyWhenUnattended) {
  const InstallOptions saved = g_options;
  const struct {
    int quiet;
    int passive;
  } cases[] = {{1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : cases) {
    g_options.quiet = c.quiet;
    g_options.passive = c.passive;
    EXPECT_EQ(ShowMessage(nullptr, "Installation aborted", "QUIB Installer",
                          MB_ABORTRETRYIGNORE | MB_ICONWARNING),
              IDABORT)
        << "quiet " << c.quiet << ", passive " << c.passive;
  }
  g_options = saved;
}

}  // namespace
}  // namespace quib
