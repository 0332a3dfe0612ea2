#include "stub/command_start.h"

#include "format/text_field.h"
#include "stub/command_line.h"
#include "stub/install_log.h"
#include "stub/path_variables.h"

namespace quib {

namespace {

// Appends `text` to the command line `line` of length `*len` with its path
// variables expanded, cut at the line's capacity. Returns 1 when a path
// variable was replaced.
int AppendExpanded(char* line, size_t* len, const char* text) {
  const int replaced = ExpandPathVariables(line + *len, kCommandLineSize - *len, text);
  while (line[*len] != 0) ++*len;
  return replaced;
}

}  // namespace

// Out of line: inlined, it makes the placement's code around it larger
// than the call.
[[gnu::noinline]] void StartCommand(char* item, const char* install_dir) {
  while (IsBlank(*item)) ++item;
  // Static, as the commands start one at a time: each use is then an
  // address in the instruction, shorter than one relative to the stack.
  static char line[kCommandLineSize];
  size_t len = 0;
  const char quote[] = "\"";
  // A command that names no path variable is a program in the install
  // directory; one that does is found from its own text (the empty text
  // after the quote).
  const char* base = AppendExpanded(line, &len, item) ? quote + 1 : install_dir;
  const int quoted = *item == '"';
  char* const program = item + quoted;
  char* end = program;
  for (;;) {
    while (*end != 0 && (quoted ? *end != '"' : !IsBlank(*end))) ++end;
    if (end == program) return;
    const char stop = *end;
    *end = 0;
    len = JoinText(line, sizeof(line), quote, base);
    AppendExpanded(line, &len, program);
    AppendText(line, sizeof(line), &len, quote);
    *end = stop;
    AppendExpanded(line, &len, quoted && stop != 0 ? end + 1 : end);
    const uint32_t error = StartProcess(line, install_dir);
    if (error == 0) {
      LogLine("Started: ", line, 0);
      return;
    }
    if (quoted || stop == 0) {
      // As the author wrote it, with the last try's reason.
      LogLine("Not started: ", item, error);
      NoteCommandNotStarted();
      return;
    }
    ++end;
  }
}

}  // namespace quib
