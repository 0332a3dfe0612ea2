/* Test stand-in for a DLL that someone planted beside a QUIBfile: when any
 * process loads it, it leaves the empty file NAME.loaded, NAME being its own
 * file name, in the directory that QUIB_RECORD_DIR names. The test copies it
 * under the names of the DLLs the installer uses.
 *
 * It exports InitCommonControlsEx, doing nothing, so that a program that
 * imports that function from comctl32.dll still starts with this one in its
 * place and the loading is seen. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char dir[MAX_PATH], module[MAX_PATH], path[2 * MAX_PATH + 16];
  const DWORD n = GetEnvironmentVariableA("QUIB_RECORD_DIR", dir, sizeof(dir));
  const DWORD m = GetModuleFileNameA(self, module, sizeof(module));
  if (n == 0 || n >= sizeof(dir) || m == 0 || m >= sizeof(module)) return TRUE;
  const char* name = module;
  for (const char* p = module; *p != 0; ++p) {
    if (*p == '\\') name = p + 1;
  }
  wsprintfA(path, "%s\\%s.loaded", dir, name);
  const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}

__declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void* controls) {
  (void)controls;
  return TRUE;
}
