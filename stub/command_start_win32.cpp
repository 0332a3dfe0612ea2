#include "stub/command_start.h"

#include <windows.h>

#include "format/text_field.h"
#include "stub/last_error.h"

namespace quib {

uint32_t StartProcess(char* line, const char* dir) {
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;  // filled by CreateProcessA when it succeeds
  ZeroBytes(&startup, sizeof(startup));
  startup.cb = sizeof(startup);
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, dir, &startup,
                      &process)) {
    return LastError();
  }
  // CreateProcessA fills both handles when it succeeds. The thread's first,
  // then the process's.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace quib
