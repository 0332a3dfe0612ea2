#include "stub/install_run.h"

#include "format/quib_format.h"
#include "stub/file_placement.h"
#include "stub/package.h"
#include "stub/path_variables.h"
#include "stub/stub_text.h"

namespace quib {

void PerformInstall(HWND window, const char* install_dir) {
  PlaceFiles(window, install_dir);

  char* pos = g_package.commands;
  // The loader saw the list terminated inside its field; this keeps the
  // scan inside it all the same.
  g_package.commands[kCommandListSize - 1] = 0;
  while (*pos != 0) {
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    ZeroBytes(&startup, sizeof(startup));
    ZeroBytes(&process, sizeof(process));
    startup.cb = sizeof(startup);

    char* item = pos;
    while (*pos != 0 && *pos != kCommandSeparator) ++pos;
    if (*pos == kCommandSeparator) *pos++ = 0;
    if (item[0] == 0) continue;

    char line[kCommandLineSize];
    if (!ExpandPathVariables(line, sizeof(line), item)) {
      size_t len = 0;
      line[0] = 0;
      AppendText(line, sizeof(line), &len, install_dir);
      AppendText(line, sizeof(line), &len, item);
    }
    if (CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, install_dir, &startup,
                       &process)) {
      if (process.hThread != nullptr) CloseHandle(process.hThread);
      if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    }
  }
}

}  // namespace quib
