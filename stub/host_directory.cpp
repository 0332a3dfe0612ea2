#include "stub/host_directory.h"

#include <windows.h>

#include "format/quib_format.h"
#include "stub/stub_text.h"

namespace quib {

namespace {

// Reads the REG_SZ `value` of HKEY_LOCAL_MACHINE\`key` into `out` (room for
// 260 bytes and a terminator, so that a value stored without its zero byte
// still ends inside the buffer). Returns 1 when it was read.
int ReadMachineString(const char* key, const char* value, char* out) {
  HKEY handle;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return 0;
  DWORD type = 0;
  DWORD size = kPathFieldSize;
  const LONG result =
      RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || type != REG_SZ) return 0;
  out[size < kPathFieldSize ? size : kPathFieldSize] = 0;
  return 1;
}

}  // namespace

void DetectHostDirectory(char* dir) {
  char value[kPathFieldSize + 1];
  if (ReadMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", value)) {
    size_t n = 0;
    while (value[n] != 0) ++n;
    if (n > 0 && value[n - 1] == '\\') value[--n] = 0;
    // A Program Files directory too long to take "\Harbek" would give a
    // proposal cut in the middle of a name: keep the default instead.
    static const char kHost[] = "\\Harbek";
    if (n + sizeof(kHost) <= kPathFieldSize) {
      size_t len = 0;
      dir[0] = 0;
      AppendText(dir, kPathFieldSize, &len, value);
      AppendText(dir, kPathFieldSize, &len, kHost);
    }
  }
  if (ReadMachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Harbek",
                        "UninstallString", value)) {
    int last = -1;
    for (int i = 0; value[i] != 0; ++i) {
      if (value[i] == '\\') last = i;
    }
    if (last >= 0) {
      value[last] = 0;
      const char* rest = value;
      while (*rest == ' ' || *rest == '"') ++rest;
      size_t len = 0;
      dir[0] = 0;
      AppendText(dir, kPathFieldSize, &len, rest);
    }
  }
}

}  // namespace quib
