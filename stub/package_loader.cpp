#include "stub/package_loader.h"

#include <windows.h>

#include "format/quib_format.h"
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

// Reads the package at `offset` of the open `file` (or
// INVALID_HANDLE_VALUE) into g_package, and leaves the file open as
// g_own_file.
int LoadFromFile(HANDLE file, uint32_t offset) {
  ZeroBytes(&g_package, sizeof(g_package));
  g_own_file = file;
  if (file == INVALID_HANDLE_VALUE) return kLoadCannotOpen;
  // A failed move shows up as a missing magic.
  SetFilePointer(file, (LONG)offset, nullptr, FILE_BEGIN);
  const PackageSource source = {ReadFromFile, file, AllocateGlobal};
  return ParsePackage(&source, &g_package);
}

// Opens `path` for reading as the loader does: others may read it too.
HANDLE OpenForReading(const char* path) {
  return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The longest module name that Windows gives: 32,767 characters and the
// zero.
const DWORD kLongPathSize = 32768;

}  // namespace

HANDLE OpenByLongName(wchar_t* name) {
  // The "\\?\" form takes a full path as it is, at any length: "C:\x"
  // becomes "\\?\C:\x", "\\srv\x" "\\?\UNC\srv\x"; a name in that
  // form already stays.
  wchar_t* path = name;
  if (name[0] == '\\' && name[1] == '\\' && name[2] != '?' && name[2] != '.') {
    path = name - 6;
    path[4] = 'U';
    path[5] = 'N';
    path[6] = 'C';
  } else if (name[1] == ':') {
    path = name - 4;
  }
  if (path != name) {
    path[0] = path[1] = path[3] = '\\';
    path[2] = '?';
  }
  // Others may read the file too, and move it: the handle follows it.
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE g_own_file;

int LoadPackage(const char* path, uint32_t offset) {
  const int rc = LoadFromFile(OpenForReading(path), offset);
  CloseHandle(g_own_file);
  return rc;
}

uint32_t ReadOwnFile(uint32_t offset, unsigned char* out, uint32_t n) {
  SetFilePointer(g_own_file, (LONG)offset, nullptr, FILE_BEGIN);
  return ReadFromFile(g_own_file, out, n);
}

int ReadOwnImage(unsigned char* image) {
  return ReadOwnFile(0, image, kPackageOffset) == kPackageOffset;
}

int LoadOwnPackage(uint32_t offset) {
  // By the ANSI name, a folder named in characters that the ANSI code page
  // lacks would be "?" and could not be opened. The name goes behind room
  // for what OpenByLongName puts before it, in memory of the heap: a global
  // would give each use of it an absolute address, and a base relocation.
  // 64 KiB that a starting process does not lack; without them the file
  // counts as one that cannot be opened.
  wchar_t* const buffer = static_cast<wchar_t*>(
      GlobalAlloc(GMEM_FIXED, (kLongNameRoom + kLongPathSize) * sizeof(wchar_t)));
  if (buffer == nullptr) return kLoadCannotOpen;
  wchar_t* const name = buffer + kLongNameRoom;
  const DWORD n = GetModuleFileNameW(nullptr, name, kLongPathSize);
  return LoadFromFile(n > 0 && n < kLongPathSize ? OpenByLongName(name) : INVALID_HANDLE_VALUE,
                      offset);
}

}  // namespace quib
