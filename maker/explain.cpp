#include "maker/explain.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "format/text_field.h"
#include "maker/name_rules.h"
#include "maker/platform.h"

namespace quib {

bool IsRelativeName(const char* name) {
  return name[0] != '\\' && name[0] != '/' && !(name[0] != 0 && name[1] == ':');
}

// Prints " `lead` the current directory" and that directory, quoted.
static void PrintCurrentDir(const char* lead) {
  // A POSIX current directory may be long.
  char dir[kSystemPathSize];
  GetCurrentDir(dir, sizeof(dir));
  fprintf(stderr, " %s the current directory \"%s\"", lead, dir);
}

void PrintError(const char* prefix) {
  // The flush must not change the error that is reported.
  const int error = errno;
  fflush(stdout);
  errno = error;
  perror(prefix);
}

void Explain(const char* format, ...) {
  // Standard output first, so that a log that takes both streams keeps
  // the failure's message before what explains it.
  fflush(stdout);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
}

void ExplainName(const char* what, const char* name, const char* format, ...) {
  Explain("%s \"%s\"", what, name);
  if (IsRelativeName(name)) PrintCurrentDir("in");
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
}

// The note of NoteScriptElsewhere; empty while there is none.
static char g_script_folder[kScriptFolderSize];
static char g_script_command[kScriptCommandSize];

void NoteScriptElsewhere(const char* folder, const char* command) {
  g_script_folder[0] = 0;
  if (strlen(folder) >= sizeof(g_script_folder) || strlen(command) >= sizeof(g_script_command)) {
    return;
  }
  SetField(g_script_command, sizeof(g_script_command), command);
  SetField(g_script_folder, sizeof(g_script_folder), folder);
}

void ExplainScriptElsewhere() {
  if (g_script_folder[0] == 0) return;
  Explain(
      "The QUIBscript lies in \"%s\", but the names in it are taken relative to the current "
      "directory: run the maker there, or as %s\n",
      g_script_folder, g_script_command);
}

void ExplainPattern(const char* pattern, const char* reason) {
  const int dir_length = (int)DirectoryLength(pattern, "\\");
  Explain("Tried the pattern \"%s\"", pattern);
  if (dir_length > 0) {
    fprintf(stderr, " in the folder \"%.*s\"", dir_length, pattern);
    if (IsRelativeName(pattern)) PrintCurrentDir("of");
  } else {
    PrintCurrentDir("in");
  }
  fprintf(stderr, ": %s\n", reason);
}

}  // namespace quib
