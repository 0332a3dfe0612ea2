#include "stub/command_start.h"

#include <windows.h>

#include "format/text_field.h"
#include "stub/last_error.h"

namespace quib {

uint32_t StartProcess(char* line, const char* dir) {
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  ZeroBytes(&startup, sizeof(startup));
  ZeroBytes(&process, sizeof(process));
  startup.cb = sizeof(startup);
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, dir, &startup,
                      &process)) {
    return LastError();
  }
  // The thread's handle first, then the process's.
  const HANDLE handles[] = {process.hThread, process.hProcess};
  for (HANDLE handle : handles) {
    if (handle != nullptr) CloseHandle(handle);
  }
  return 0;
}

}  // namespace quib
