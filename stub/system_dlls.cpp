#include "stub/system_dlls.h"

#include "format/quib_format.h"
#include "format/text_field.h"

namespace quib {

int RestrictDllSearch() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  // kernel32 is in every process from its start, and a KnownDLL: loading it
  // by its name gives the module that is there, as GetModuleHandleA would
  // (which the stub then need not import), and loads nothing.
  const SetDefaultDllDirectoriesFn set =
      reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
          GetProcAddress(LoadLibraryExA("kernel32.dll", nullptr, 0), "SetDefaultDllDirectories")));
  return set != nullptr && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemDll(const char* name, int restricted) {
  char path[kPathFieldSize];
  const UINT n = GetSystemDirectoryA(path, sizeof(path));
  if (n == 0 || n >= sizeof(path)) return nullptr;
  const size_t len = AppendTexts(path, sizeof(path), n, "\\", name, nullptr);
  // A path cut to fit could name some other file.
  if (name[len - n - 1] != 0) return nullptr;
  // The altered search order would bring the current directory and PATH
  // back for the DLL's own imports, which the restriction keeps out.
  return LoadLibraryExA(path, nullptr, restricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace quib
