// Test helper: runs the installer stub's core on a package, in its own
// process, so that the tests can watch the paths that end the process.
//
//   install_runner.exe PACKAGE INSTALL_DIR [--file-size-limit BYTES]
//
// INSTALL_DIR comes without its trailing backslash, which is added here.
// With --file-size-limit, writes past BYTES come short, as on a full disk:
// the Linux kernel under Wine enforces the limit (RLIMIT_FSIZE), and the
// signal it would send for it is ignored. Exit codes: 2 when PerformInstall
// returned, 10 + the result when LoadPackage failed, 3 when the limit could
// not be set, and 0 when the stub's code ended the process.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "format/quib_format.h"
#include "stub/install_run.h"
#include "stub/package_loader.h"
#include "stub/path_variables.h"

namespace {

// A Linux system call through the i386 gate; Wine runs 32-bit programs as
// 32-bit Linux processes, where the gate is open.
long LinuxCall(long number, long a, long b) {
  long result;
  __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b) : "memory");
  return result;
}

// Limits the size of files this process writes to `bytes`. Returns 1 on
// success.
int LimitFileSize(unsigned long bytes) {
  const long kSignal = 48, kSetRlimit = 75, kSigXfsz = 25, kRlimitFsize = 1, kIgnore = 1;
  unsigned long limit[2] = {bytes, bytes};
  if (LinuxCall(kSignal, kSigXfsz, kIgnore) < 0) return 0;
  return LinuxCall(kSetRlimit, kRlimitFsize, reinterpret_cast<long>(limit)) == 0;
}

char g_install_dir[quib::kPathFieldSize];

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  const size_t n = strlen(argv[2]);
  if (n + 2 > sizeof(g_install_dir)) return 1;
  memcpy(g_install_dir, argv[2], n);
  g_install_dir[n] = '\\';
  g_install_dir[n + 1] = 0;
  if (argc >= 5 && strcmp(argv[3], "--file-size-limit") == 0) {
    if (!LimitFileSize(strtoul(argv[4], nullptr, 10))) return 3;
  }
  const int rc = quib::LoadPackage(argv[1], quib::kPackageOffset);
  if (rc != quib::kLoadOk) return 10 + rc;
  quib::SetInstallDirReference(g_install_dir);
  quib::PerformInstall(nullptr, g_install_dir);
  return 2;  // kRunnerReturned of the tests
}
