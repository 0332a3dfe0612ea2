#include "stub/system_dlls.h"

#include "format/quib_format.h"
#include "stub/stub_text.h"

namespace quib {

namespace {

// Whether RestrictDllSearch succeeded.
int g_restricted = 0;

}  // namespace

int RestrictDllSearch() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  const SetDefaultDllDirectoriesFn set =
      reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  g_restricted = set != nullptr && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return g_restricted;
}

HMODULE LoadSystemDll(const char* name) {
  char path[kPathFieldSize];
  const UINT n = GetSystemDirectoryA(path, sizeof(path));
  // A path cut to fit could name some other file.
  if (n == 0 || n + 1 + (size_t)lstrlenA(name) >= sizeof(path)) return nullptr;
  size_t len = n;
  AppendText(path, sizeof(path), &len, "\\");
  AppendText(path, sizeof(path), &len, name);
  // The altered search order would bring the current directory and PATH
  // back for the DLL's own imports, which the restriction keeps out.
  return LoadLibraryExA(path, nullptr, g_restricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace quib
