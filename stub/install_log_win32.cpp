#include <windows.h>

#include "stub/install_log.h"

#include "format/text_field.h"

namespace quib {

namespace {

// LogSinkFn on the open log file `file`; a failed write is passed over.
void WriteToFile(void* file, const char* line, uint32_t length) {
  DWORD written;
  WriteFile(static_cast<HANDLE>(file), line, length, &written, nullptr);
}

}  // namespace

void AppendReason(char* out, size_t cap, size_t* len, uint32_t error) {
  // The system's own text, in the user's language, without its line break.
  const size_t start = *len;
  size_t n = start;
  if (n + 1 < cap) {
    n += FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                        0, out + n, (DWORD)(cap - n), nullptr);
  }
  while (n > start && (out[n - 1] == '\r' || out[n - 1] == '\n' || out[n - 1] == ' ')) --n;
  char digits[kDigitsSize];
  *len = AppendTexts(out, cap, n, n > start ? " " : "", "(Windows error ",
                     DecimalDigits(digits, error), ")", nullptr);
}

void OpenInstallLog(const char* path, int append) {
  if (path[0] == 0) return;
  // Every write goes to the end of the file. Others may write to it too:
  // the elevated run appends to it while this run waits with it open.
  const HANDLE file =
      CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  g_log.sink = WriteToFile;
  g_log.context = file;
  if (!append) LogLine("QUIB installer log", "", 0);
}

}  // namespace quib
