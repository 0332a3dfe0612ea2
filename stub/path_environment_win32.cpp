/*
 * Passes each lookup straight to the registry helpers or the Win32 API and returns the result
 * unchanged, so callers choose the fallbacks.
 */
#include "stub/path_environment.h"

#include <windows.h>

#include "stub/registry_text.h"

namespace quib {

int ReadProgramFilesValue(char* buf) {
  return ReadProgramFilesDir(buf);
}

int ReadUserRegistryText(const char* key, const char* value, char* buf) {
  return ReadRegistryText(HKEY_CURRENT_USER, key, value, buf);
}

uint32_t ReadSettingsText(const char* section, const char* key, const char* fallback, char* out,
                          uint32_t room, const char* path) {
  return GetPrivateProfileStringA(section, key, fallback, out, room, path);
}

uint32_t ReadWindowsDir(char* buf, uint32_t cap) {
  // A buffer too small yields the size needed, not a cut path; AppendValue then appends nothing.
  return GetWindowsDirectoryA(buf, cap);
}

uint32_t ReadSystemDir(char* buf, uint32_t cap) {
  return GetSystemDirectoryA(buf, cap);
}

}  // namespace quib
