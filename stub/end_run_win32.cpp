#include <windows.h>

#include "stub/end_run.h"

#include "stub/command_line.h"
#include "stub/install_log.h"

namespace quib {

int ShowMessage(void* owner, const char* text, const char* caption, unsigned type) {
  if (Unattended()) return IDABORT;
  return MessageBoxA(static_cast<HWND>(owner), text, caption, type);
}

void EndRun(unsigned exit_code) {
  LogOutcome(exit_code);
  // The log's handle closes with the process, its lines already written.
  ExitProcess(exit_code);
}

}  // namespace quib
