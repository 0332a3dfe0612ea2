#include "stub/install_log.h"

#include "format/text_field.h"
#include "stub/exit_codes.h"

namespace quib {

InstallLog g_log;

void AppendNumber(char* out, size_t cap, size_t* len, uint32_t value) {
  // The digits from the last one back: ten at most, and the zero byte.
  char text[11];
  char* first = text + sizeof(text) - 1;
  *first = 0;
  do {
    *--first = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  AppendText(out, cap, len, first);
}

char g_log_line[kLogLineSize];

void LogLine(const char* label, const char* text, uint32_t error) {
  char* const line = g_log_line;
  size_t len = 0;
  line[0] = 0;
  // Room for the line break, whatever the text.
  const size_t cap = kLogLineSize - 2;
  AppendText(line, cap, &len, label);
  AppendText(line, cap, &len, text);
  if (error != 0) {
    AppendText(line, cap, &len, ": ");
    AppendReason(line, cap, &len, error);
  }
  AppendText(line, kLogLineSize, &len, "\r\n");
  if (g_log.sink != nullptr) g_log.sink(g_log.context, line, (uint32_t)len);
}

void LogOutcome(unsigned exit_code) {
  const char* what = "failed, a file could not be placed";
  if (exit_code == kExitInstalled) what = "installed";
  if (exit_code == kExitCancelled) what = "cancelled";
  if (exit_code == kExitDamaged) what = "the package is damaged";
  if (exit_code == kExitNoMemory) what = "out of memory";
  char text[80];
  size_t len = 0;
  text[0] = 0;
  AppendText(text, sizeof(text), &len, what);
  AppendText(text, sizeof(text), &len, ", exit code ");
  AppendNumber(text, sizeof(text), &len, exit_code);
  LogLine("Outcome: ", text, 0);
}

}  // namespace quib
