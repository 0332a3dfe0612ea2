// The Win32 maker. Files are searched for and opened through the
// wide-character functions, with the names converted from and to the
// package code page, the system's ANSI code page, by the maker's own rules
// (text_encoding.h): a name that the code page cannot hold is refused by
// name instead of arriving with "?" in it.
#include "maker/platform.h"

#include <errno.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

#include "maker/search_list.h"

namespace quib {

FILE* OpenScript(const char* name) {
  return fopen(name, "rt");
}

char* ReadScriptLine(char* buf, int cap, FILE* script) {
  return fgets(buf, cap, script);
}

// Converts `path`, in the ANSI code page, to UTF-16 in `wide` (capacity
// `cap` units). Returns false when it does not convert.
static bool ToWide(const char* path, wchar_t* wide, int cap) {
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide, cap) > 0;
}

FILE* OpenInputFile(const char* path) {
  // By the same wide name that the search found.
  wchar_t wide[2 * kPathFieldSize];
  if (!ToWide(path, wide, 2 * kPathFieldSize)) {
    errno = ENOENT;
    return nullptr;
  }
  return _wfopen(wide, L"rb");
}

FILE* OpenOutputFile(const char* path) {
  return fopen(path, "wb");
}

// FindFirstFileA hands out names in the volume's order: sorted on NTFS, in
// directory order on FAT, in any order from a share. So everything is read
// first and sorted.
FindHandle* FindFirst(const char* pattern, FindData* data) {
  wchar_t wide[2 * kPathFieldSize];
  if (!ToWide(pattern, wide, 2 * kPathFieldSize)) return nullptr;
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW(wide, &found);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FindHandle* search = NewSearchList();
  while (search != nullptr) {
    FindData item;
    // UTF-16 to UTF-8 loses nothing; the code page's form follows the
    // maker's rules, through WideCharToMultiByte without best fit.
    const bool kept = WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, item.found,
                                          (int)sizeof(item.found), nullptr, nullptr) > 0;
    const bool fits = kept && (FoundNameToCodePage(item.found, item.name, sizeof(item.name),
                                                   &item.refusal) == 0 ||
                               item.refusal.reason != kTextTooLong);
    item.is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.is_special = 0;
    // A name too long for a path field in the code page cannot be stored:
    // it is not found.
    if (fits) search = AppendFound(search, item);
    if (search == nullptr || !FindNextFileW(handle, &found)) break;
  }
  FindClose(handle);
  if (search == nullptr) return nullptr;
  return StartHandingOut(search, data);
}

int CountUsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count > 0 ? count : 1;
}

struct Thread {
  HANDLE handle;
  void (*run)(void*);
  void* arg;
};

// A thread's start: runs its function with its argument.
static DWORD WINAPI RunThread(void* thread) {
  Thread* t = static_cast<Thread*>(thread);
  t->run(t->arg);
  return 0;
}

Thread* StartThread(void (*run)(void* arg), void* arg) {
  Thread* thread = static_cast<Thread*>(malloc(sizeof(Thread)));
  if (thread == nullptr) return nullptr;
  thread->run = run;
  thread->arg = arg;
  thread->handle = CreateThread(nullptr, 0, RunThread, thread, 0, nullptr);
  if (thread->handle == nullptr) {
    free(thread);
    return nullptr;
  }
  return thread;
}

void JoinThread(Thread* thread) {
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
  free(thread);
}

struct Monitor {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE condition;
};

Monitor* CreateMonitor() {
  Monitor* monitor = static_cast<Monitor*>(malloc(sizeof(Monitor)));
  if (monitor == nullptr) return nullptr;
  InitializeCriticalSection(&monitor->lock);
  InitializeConditionVariable(&monitor->condition);
  return monitor;
}

void DestroyMonitor(Monitor* monitor) {
  DeleteCriticalSection(&monitor->lock);
  free(monitor);
}

void Lock(Monitor* monitor) {
  EnterCriticalSection(&monitor->lock);
}

void Unlock(Monitor* monitor) {
  LeaveCriticalSection(&monitor->lock);
}

void Wait(Monitor* monitor) {
  SleepConditionVariableCS(&monitor->condition, &monitor->lock, INFINITE);
}

void NotifyAll(Monitor* monitor) {
  WakeAllConditionVariable(&monitor->condition);
}

}  // namespace quib
