#include "stub/install_log.h"

#include "format/text_field.h"
#include "stub/exit_codes.h"
#include "stub/package.h"

namespace quib {

InstallLog g_log;
char* g_commands_not_started;
int g_removing;

const char* DecimalDigits(char* digits, uint32_t value) {
  // The digits from the last one back: ten at most, and the zero byte.
  char* first = digits + kDigitsSize - 1;
  *first = 0;
  do {
    *--first = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return first;
}

char g_log_line[kLogLineSize];

void LogLine(const char* label, const char* text, uint32_t error) {
  char* const line = g_log_line;
  // Room for the line break, whatever the text.
  const size_t cap = kLogLineSize - 2;
  size_t len = AppendTexts(line, cap, 0, label, text, error != 0 ? ": " : "", nullptr);
  if (error != 0) AppendReason(line, cap, &len, error);
  AppendText(line, kLogLineSize, &len, "\r\n");
  if (g_log.sink != nullptr) g_log.sink(g_log.context, line, (uint32_t)len);
}

void LogOutcome(unsigned exit_code) {
  // A deployment tool's log then tells a command that never started from
  // one that started and was lost.
  char* pos = exit_code != kExitInstalled ? g_commands_not_started : nullptr;
  while (pos != nullptr && *pos != 0) {
    const char* item = NextCommand(&pos);
    if (*item != 0) LogLine("Not started: ", item, 0);
  }
  // The meanings in one text, the one address of all seven (each address
  // costs a base relocation): the one for `exit_code` is the text behind
  // as many zero bytes as its place among the codes of the first four, or
  // four for any other code.
  static const uint16_t kCodes[] = {kExitInstalled, kExitCancelled, kExitDamaged, kExitNoMemory};
  int skip = 0;
  while (skip < 4 && kCodes[skip] != exit_code) ++skip;
  // A removal's two, removed and failed, come five and six on.
  if (g_removing && (skip == 0 || skip == 4)) skip = skip == 0 ? 5 : 6;
  const char* what =
      "installed\0cancelled\0the package is damaged\0out of memory\0failed, a file could not be "
      "placed\0removed\0failed, a file could not be removed";
  for (; skip > 0; --skip) {
    while (*what++ != 0) {
    }
  }
  char text[80];
  char digits[kDigitsSize];
  AppendTexts(text, sizeof(text), 0, what, ", exit code ", DecimalDigits(digits, exit_code),
              nullptr);
  LogLine("Outcome: ", text, 0);
}

}  // namespace quib
