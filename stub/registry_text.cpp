#include "stub/registry_text.h"

#include "format/quib_format.h"
#include "format/text_field.h"

namespace quib {

int ReadRegistryText(HKEY root, const char* key, const char* value, char* buf, REGSAM view) {
  HKEY handle;
  if (RegOpenKeyExA(root, key, 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return 0;
  ZeroBytes(buf, kPathFieldSize);
  DWORD type = 0;
  DWORD size = kPathFieldSize;
  const LONG rc =
      RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(handle);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return 0;
  // Data stored without its zero byte may fill the buffer: then the value
  // has 260 characters, which is too long.
  return buf[kPathFieldSize - 1] == 0;
}

int ReadProgramFilesDir(char* buf) {
  return ReadRegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                          "ProgramFilesDir", buf);
}

}  // namespace quib
