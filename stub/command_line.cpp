#include "stub/command_line.h"

#include <stddef.h>

#include "format/text_field.h"

namespace quib {

InstallOptions g_options;

namespace {

// Room for one argument: a switch's name ("/dir=") and a path.
const size_t kArgumentSize = kPathFieldSize + 5;

// Appends `c` to the argument `arg` of length `*n`, cut beyond its room.
void Put(char* arg, size_t* n, char c) {
  if (*n + 1 < kArgumentSize) arg[(*n)++] = c;
}

// Reads the argument at `*pos` into `arg` (capacity kArgumentSize, cut
// beyond it) and moves `*pos` past it. The program name has rules of its
// own: it ends at its closing quote, and backslashes are plain.
void NextArgument(const char** pos, char* arg, int program_name) {
  const char* p = *pos;
  size_t n = 0;
  int quoted = 0;
  for (;; ++p) {
    size_t backslashes = 0;
    if (!program_name) {
      while (*p == '\\') ++p, ++backslashes;
    }
    // What follows the backslashes: put after them, or, as 0, nothing.
    char c = *p;
    int end = 0;
    if (c == '"') {
      // Before a quote they are halved; an odd one left makes it literal.
      if (backslashes % 2 == 0) {
        if (quoted && !program_name && p[1] == '"') {
          // Inside quotes, "" is one literal quote, and the quotes go on.
          ++p;
        } else {
          quoted = !quoted;
          c = 0;
        }
      }
      backslashes /= 2;
    } else if (c == 0 || (!quoted && IsBlank(c))) {
      end = 1;
    }
    for (; backslashes > 0; --backslashes) Put(arg, &n, '\\');
    if (end) break;
    if (c != 0) Put(arg, &n, c);
  }
  arg[n] = 0;
  *pos = p;
}

// 1 when `arg` begins with `name` (lower case ASCII), letters compared
// without case. Sets `*rest` to the text after it.
int HasPrefix(const char* arg, const char* name, const char** rest) {
  for (; *name != 0; ++arg, ++name) {
    char c = *arg;
    if (c >= 'A' && c <= 'Z') c = (char)(c + ('a' - 'A'));
    if (c != *name) return 0;
  }
  *rest = arg;
  return 1;
}

// The switches, each ended by its zero byte: the two that take a value,
// then those that stand alone. One text, not a table of pointers, each of
// which would need a base relocation.
const char kSwitches[] = "/dir=\0/log=\0/quiet\0/passive\0/?\0/elevated";

// The fields lie in InstallOptions in the order of their switches: the
// i-th is found from the first, with no table of their addresses to build.
static_assert(offsetof(InstallOptions, log) == offsetof(InstallOptions, dir) + kPathFieldSize,
              "/dir= and /log=");
static_assert(offsetof(InstallOptions, quiet) == 0 &&
                  offsetof(InstallOptions, passive) == sizeof(int) &&
                  offsetof(InstallOptions, help) == 2 * sizeof(int) &&
                  offsetof(InstallOptions, elevated) == 3 * sizeof(int),
              "/quiet, /passive, /? and /elevated");

// Carries out one argument.
void TakeArgument(const char* arg, InstallOptions* options) {
  unsigned char* const fields = reinterpret_cast<unsigned char*>(options);
  const char* name = kSwitches;
  for (int i = 0; i < 6; ++i) {
    const char* rest;
    // A switch that stands alone must be the whole argument.
    if (HasPrefix(arg, name, &rest) && (i < 2 || *rest == 0)) {
      if (i < 2) {
        SetField(
            reinterpret_cast<char*>(fields + offsetof(InstallOptions, dir)) + i * kPathFieldSize,
            kPathFieldSize, rest);
      } else {
        const int set = 1;
        CopyBytes(fields + (i - 2) * sizeof(int), &set, sizeof(set));
      }
      return;
    }
    while (*name++ != 0) {
    }
  }
}

}  // namespace

void ParseCommandLine(const char* line, InstallOptions* options) {
  ZeroBytes(options, sizeof(*options));
  char arg[kArgumentSize];
  int program_name = 1;
  while (*line != 0) {
    while (IsBlank(*line)) ++line;
    if (*line == 0) break;
    NextArgument(&line, arg, program_name);
    if (!program_name) TakeArgument(arg, options);
    program_name = 0;
  }
}

}  // namespace quib
