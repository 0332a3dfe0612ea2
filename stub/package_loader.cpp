#include "stub/package_loader.h"

#include <windows.h>

#include "format/text_field.h"
#include "stub/stub_text.h"

namespace quib {

PackageSettings g_package;

namespace {

// Reads `n` bytes at the file position into `dst`. Returns 1 when all of
// them came, 0 when the file ended early or the read failed.
int ReadField(HANDLE file, void* dst, DWORD n) {
  DWORD got = 0;
  if (!ReadFile(file, dst, n, &got, nullptr)) return 0;
  return got == n;
}

// 1 when the first `n` bytes of `a` and `b` are equal; a count of zero or
// less compares equal.
int BytesEqual(const void* a, const void* b, int n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (int i = 0; i < n; ++i) {
    if (p[i] != q[i]) return 0;
  }
  return 1;
}

// 1 when the field of `size` bytes holds its terminating zero byte.
int IsTerminated(const char* field, size_t size) {
  return BoundedLength(field, size) < size;
}

// Reads the file records into a fresh g_package.entries. Returns kLoadOk or
// kLoadBadRecord.
int LoadEntries(HANDLE file) {
  const int32_t count = g_package.file_count;
  if (count <= 0) return kLoadOk;
  // The array size must fit in 32 bits, or it counts as memory not found.
  if ((uint32_t)count > 0xFFFFFFFFu / sizeof(PackageEntry)) return kLoadBadRecord;
  PackageEntry* entries =
      static_cast<PackageEntry*>(GlobalAlloc(GPTR, (SIZE_T)count * sizeof(PackageEntry)));
  if (entries == nullptr) return kLoadBadRecord;
  g_package.entries = entries;
  for (int32_t i = 0; i < count; ++i) {
    PackageEntry* entry = &entries[i];
    uint32_t name_length = 0;
    if (!ReadField(file, &name_length, 4)) return kLoadBadRecord;
    if (name_length > kMaxNameLength) return kLoadBadRecord;
    // The field was zero-filled by GPTR, so a shorter name is always
    // terminated; only a full-width one can lack its zero byte.
    if (name_length > 0 && !ReadField(file, entry->name, name_length)) return kLoadBadRecord;
    if (!IsTerminated(entry->name, sizeof(entry->name))) return kLoadBadRecord;
    if (!ReadField(file, &entry->compressed_size, 4)) return kLoadBadRecord;
    if (!ReadField(file, &entry->uncompressed_size, 4)) return kLoadBadRecord;
    // At least one byte, so that an empty stream still has a block of its own.
    const SIZE_T block = entry->compressed_size > 0 ? entry->compressed_size : 1;
    entry->compressed_data = static_cast<unsigned char*>(GlobalAlloc(GMEM_FIXED, block));
    if (entry->compressed_data == nullptr) return kLoadBadRecord;
    if (entry->compressed_size > 0 &&
        !ReadField(file, entry->compressed_data, entry->compressed_size)) {
      return kLoadBadRecord;
    }
  }
  return kLoadOk;
}

// Reads everything behind the magic. Returns a result code of LoadPackage.
int LoadBody(HANDLE file) {
  // The header reads are not tested: a field cut by the end of the file keeps
  // what was read and stays zero after it, and the records or the command
  // list length then fail to read.
  unsigned char presence = 0;
  ReadField(file, &presence, 1);
  if (presence != 0) ReadField(file, g_package.default_dir, kPathFieldSize);
  ReadField(file, g_package.name, kTextFieldSize);
  ReadField(file, g_package.text, kTextFieldSize);
  ReadField(file, &g_package.silent, 4);
  ReadField(file, &g_package.file_count, 4);
  if (!IsTerminated(g_package.default_dir, kPathFieldSize) ||
      !IsTerminated(g_package.name, kTextFieldSize) ||
      !IsTerminated(g_package.text, kTextFieldSize)) {
    return kLoadBadRecord;
  }

  const int rc = LoadEntries(file);
  if (rc != kLoadOk) return rc;

  uint32_t list_length = 0;
  if (!ReadField(file, &list_length, 4)) return kLoadBadCommands;
  if (list_length > kMaxCommandListLength) return kLoadBadCommands;
  // Not tested either: a list cut by the end of the file loads shortened.
  if (list_length > 0) ReadField(file, g_package.commands, list_length);
  if (!IsTerminated(g_package.commands, kCommandListSize)) return kLoadBadCommands;
  return kLoadOk;
}

}  // namespace

int LoadPackage(const char* path, uint32_t offset) {
  ZeroBytes(&g_package, sizeof(g_package));
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kLoadCannotOpen;
  // A failed move shows up as a missing magic.
  SetFilePointer(file, (LONG)offset, nullptr, FILE_BEGIN);
  char magic[kMagicSize];
  int rc = kLoadNoPackage;
  if (ReadField(file, magic, kMagicSize) && BytesEqual(magic, kMagic, kMagicSize)) {
    rc = LoadBody(file);
  }
  CloseHandle(file);
  return rc;
}

}  // namespace quib
