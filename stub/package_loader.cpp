#include "stub/package_loader.h"

#include <windows.h>

#include "format/text_field.h"

namespace quib {

PackageSettings g_package;

namespace {

// PackageReadFn over the open file handle `file`. ReadFile sets the count
// to 0 before it does anything, so a failed read reports nothing read.
uint32_t ReadFromFile(void* file, void* dst, uint32_t n) {
  DWORD got;
  ReadFile(static_cast<HANDLE>(file), dst, n, &got, nullptr);
  return got;
}

// PackageAllocFn on GlobalAlloc; the blocks live until the process ends.
void* AllocateGlobal(uint32_t size, int zeroed) {
  return GlobalAlloc(zeroed ? GPTR : GMEM_FIXED, size);
}

}  // namespace

int LoadPackage(const char* path, uint32_t offset) {
  ZeroBytes(&g_package, sizeof(g_package));
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kLoadCannotOpen;
  // A failed move shows up as a missing magic.
  SetFilePointer(file, (LONG)offset, nullptr, FILE_BEGIN);
  const PackageSource source = {ReadFromFile, file, AllocateGlobal};
  const int rc = ParsePackage(&source, &g_package);
  CloseHandle(file);
  return rc;
}

}  // namespace quib
