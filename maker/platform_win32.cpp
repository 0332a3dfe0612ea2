#include "maker/platform.h"

#include <windows.h>

#include "format/text_field.h"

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

// The search handle itself stands in for the opaque type.
static void CopyFound(const WIN32_FIND_DATAA& found, FindData* data) {
  SetField(data->name, sizeof(data->name), found.cFileName);
  data->is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FindHandle* FindFirst(const char* pattern, FindData* data) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  CopyFound(found, data);
  return reinterpret_cast<FindHandle*>(search);
}

int FindNext(FindHandle* search, FindData* data) {
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(reinterpret_cast<HANDLE>(search), &found)) return 0;
  CopyFound(found, data);
  return 1;
}

void FindDone(FindHandle* search) {
  FindClose(reinterpret_cast<HANDLE>(search));
}

}  // namespace quib
