#include "maker/command_program.h"

#include <string.h>

#include <initializer_list>

#include "maker/name_rules.h"
#include "maker/text_encoding.h"

namespace quib {

// The separators of a command line, as the installer has them.
static bool IsCommandBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whether the `length` bytes at `path`, of code page `code_page`, may name a program that Windows
// starts: its last name has one of the program extensions, or none.
static bool MayNameProgram(unsigned code_page, const char* path, size_t length) {
  // Windows drops the blanks at the end of a name.
  while (length > 0 && IsCommandBlank(path[length - 1])) --length;
  // The last name and its last period, character by character, so that
  // the second byte of a double-byte character is never taken for a
  // backslash.
  size_t name = 0, period = length;
  for (size_t i = 0; i < length;) {
    if (path[i] == '\\' || path[i] == '/') {
      name = i + 1;
      period = length;
    } else if (path[i] == '.') {
      period = i;
    }
    const size_t n = CodePageCharacterLength(code_page, path + i);
    i += n == 0 ? 1 : n;
  }
  if (period == length || period < name) return true;
  // "name." has no extension either: Windows opens the file "name".
  if (period + 1 == length) return true;
  char extension[8];
  const size_t n = length - period - 1;
  if (n >= sizeof(extension)) return false;
  memcpy(extension, path + period + 1, n);
  extension[n] = 0;
  for (const char* program : {"exe", "com", "bat", "cmd"}) {
    if (SameNameIgnoringCase(extension, program)) return true;
  }
  return false;
}

int FindCommandProgram(unsigned code_page, const char* command, char* document, size_t cap) {
  while (IsCommandBlank(*command)) ++command;
  const bool quoted = *command == '"';
  const char* program = command + (quoted ? 1 : 0);
  size_t first = 0;
  if (quoted) {
    const char* close = strchr(program, '"');
    first = close != nullptr ? (size_t)(close - program) : strlen(program);
    if (first == 0) return kCommandNamesNothing;
    if (MayNameProgram(code_page, program, first)) return kCommandStartsProgram;
  } else {
    if (*program == 0) return kCommandNamesNothing;
    // Every try: up to each blank, and the whole.
    const size_t length = strlen(program);
    for (size_t end = 0; end <= length; ++end) {
      if (end < length && !IsCommandBlank(program[end])) continue;
      if (first == 0) first = end;
      if (MayNameProgram(code_page, program, end)) return kCommandStartsProgram;
    }
  }
  const size_t kept = WholeCharactersLength(code_page, program, first < cap ? first : cap - 1);
  memcpy(document, program, kept);
  document[kept] = 0;
  return kCommandNamesDocument;
}

}  // namespace quib
