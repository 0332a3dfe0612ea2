#include "maker/platform.h"

#include <windows.h>

#include "format/text_field.h"
#include "maker/search_list.h"

namespace quib {

FILE* OpenScript(const char* name) {
  return fopen(name, "rt");
}

char* ReadScriptLine(char* buf, int cap, FILE* script) {
  return fgets(buf, cap, script);
}

FILE* OpenInputFile(const char* path) {
  return fopen(path, "rb");
}

FILE* OpenOutputFile(const char* path) {
  return fopen(path, "wb");
}

// FindFirstFileA hands out names in the volume's order: sorted on NTFS, in
// directory order on FAT, in any order from a share. So everything is read
// first and sorted.
FindHandle* FindFirst(const char* pattern, FindData* data) {
  WIN32_FIND_DATAA found;
  HANDLE handle = FindFirstFileA(pattern, &found);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FindHandle* search = NewSearchList();
  bool complete = search != nullptr;
  while (complete) {
    FindData item;
    SetField(item.name, sizeof(item.name), found.cFileName);
    item.is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.is_special = 0;
    complete = AppendFound(search, item);
    if (!FindNextFileA(handle, &found)) break;
  }
  FindClose(handle);
  if (!complete) {
    // Without room for the whole list there is no sorted order to give.
    if (search != nullptr) FindDone(search);
    return nullptr;
  }
  return StartHandingOut(search, data);
}

}  // namespace quib
