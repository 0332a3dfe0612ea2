// Test helper: runs the installer stub's core on a package, in its own
// process, so that the tests can watch the paths that end the process.
//
//   install_runner.exe PACKAGE INSTALL_DIR [--file-size-limit BYTES]
//                      [--log-starts FILE]
//
// INSTALL_DIR comes without its trailing backslash, which is added here.
// With --file-size-limit, writes past BYTES come short, as on a full disk:
// the Linux kernel under Wine enforces the limit (RLIMIT_FSIZE), and the
// signal it would send for it is ignored. With --log-starts, each call
// that the stub's code makes to CreateProcessA, whether it succeeds or
// not, first appends its command line and a line break to FILE, and is
// then carried out as made. Exit codes: 2 when PerformInstall returned,
// 10 + the result when LoadPackage failed, 3 when an option could not be
// carried out, and 0 when the stub's code ended the process.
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

char g_install_dir_buffer[quib::kPathFieldSize];

// The log of --log-starts, and the function that its calls go on to.
HANDLE g_start_log = INVALID_HANDLE_VALUE;
decltype(&CreateProcessA) g_create_process = nullptr;

BOOL WINAPI LoggedCreateProcessA(LPCSTR application, LPSTR command_line,
                                 LPSECURITY_ATTRIBUTES process_attributes,
                                 LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit, DWORD flags,
                                 LPVOID environment, LPCSTR current_dir, LPSTARTUPINFOA startup,
                                 LPPROCESS_INFORMATION process) {
  DWORD written = 0;
  if (command_line != nullptr) {
    WriteFile(g_start_log, command_line, lstrlenA(command_line), &written, nullptr);
  }
  WriteFile(g_start_log, "\n", 1, &written, nullptr);
  return g_create_process(application, command_line, process_attributes, thread_attributes, inherit,
                          flags, environment, current_dir, startup, process);
}

// Opens `path` as the log and points this program's imported CreateProcessA
// at LoggedCreateProcessA. Returns 1 on success.
int LogStarts(const char* path) {
  g_start_log =
      CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  g_create_process = reinterpret_cast<decltype(&CreateProcessA)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateProcessA")));
  if (g_start_log == INVALID_HANDLE_VALUE || g_create_process == nullptr) return 0;
  BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int hooked = 0;
  for (const IMAGE_IMPORT_DESCRIPTOR* dll =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name != 0; ++dll) {
    for (IMAGE_THUNK_DATA* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
         slot->u1.Function != 0; ++slot) {
      if (slot->u1.Function != reinterpret_cast<DWORD_PTR>(g_create_process)) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), PAGE_READWRITE,
                          &protection)) {
        return 0;
      }
      slot->u1.Function = reinterpret_cast<DWORD_PTR>(&LoggedCreateProcessA);
      VirtualProtect(&slot->u1.Function, sizeof(slot->u1.Function), protection, &protection);
      ++hooked;
    }
  }
  return hooked > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  const size_t n = strlen(argv[2]);
  if (n + 2 > sizeof(g_install_dir_buffer)) return 1;
  memcpy(g_install_dir_buffer, argv[2], n);
  g_install_dir_buffer[n] = '\\';
  g_install_dir_buffer[n + 1] = 0;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--file-size-limit") == 0) {
      if (!LimitFileSize(strtoul(argv[i + 1], nullptr, 10))) return 3;
    } else if (strcmp(argv[i], "--log-starts") == 0) {
      if (!LogStarts(argv[i + 1])) return 3;
    } else {
      return 1;
    }
  }
  const int rc = quib::LoadPackage(argv[1], quib::kPackageOffset);
  if (rc != quib::kLoadOk) return 10 + rc;
  quib::g_install_dir_reference = g_install_dir_buffer;
  quib::PerformInstall(nullptr, g_install_dir_buffer);
  return 2;  // kRunnerReturned of the tests
}
