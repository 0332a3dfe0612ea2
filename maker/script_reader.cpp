#include "maker/script_reader.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "format/text_field.h"
#include "maker/file_table.h"
#include "maker/name_rules.h"
#include "maker/platform.h"

namespace quib {

void SetOutputPath(char* out_path, const char* argument) {
  if (argument[0] == '-') {
    SetField(out_path, kPathFieldSize, "");
    return;
  }
  while (*argument == '\\') ++argument;
  // Leave room for the closing backslash, so the path stays within its
  // field and always ends with one.
  SetField(out_path, kPathFieldSize, argument);
  size_t n = strlen(out_path);
  if (n == 0 || out_path[n - 1] != '\\') {
    if (n + 1 > kPathFieldSize - 1) n = kPathFieldSize - 2;
    out_path[n] = '\\';
    out_path[n + 1] = 0;
  }
}

void AppendCommand(MakerSettings* settings, const char* command, CompressQueue* queue) {
  const size_t used = strlen(settings->commands);
  const size_t length = strlen(command);
  if (used + 1 + length > kCommandListSize - 1) {
    QueuePrintf(queue, "Warning: post-install execute command could not be added.\n");
    return;
  }
  if (strchr(command, kCommandSeparator) != nullptr) {
    QueuePrintf(queue, "Warning: post-install execute command can not have '|' in it.\n");
    return;
  }
  settings->commands[used] = kCommandSeparator;
  memcpy(settings->commands + used + 1, command, length + 1);
  QueuePrintf(queue, "Post-install execute: \"%s\"\n", command);
}

// Ends the reading with an error of the reader's own: the files in flight
// enter first, and the error is printed only when none of them failed.
__attribute__((format(printf, 2, 3))) static int Fail(CompressQueue* queue, const char* format,
                                                      ...) {
  if (DrainCompressQueue(queue) == 0) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
  }
  return 1;
}

// Carries out the AddFile statement on `line_number`: every file that
// `pattern` finds is queued with the current output path.
static int AddMatchingFiles(CompressQueue* queue, const char* pattern, const char* out_path,
                            int line_number) {
  FindData found;
  // A pattern or a found path longer than a path field cannot name a file
  // that Windows would open, so it finds nothing.
  FindHandle* search = strlen(pattern) < kPathFieldSize ? FindFirst(pattern, &found) : nullptr;
  if (search == nullptr)
    return Fail(queue, "AddFile failed on line %d (file not found)\n", line_number);
  size_t dir_length = 0, mask_start = 0;
  for (size_t i = 0; pattern[i] != 0; ++i) {
    if (pattern[i] == '\\') dir_length = i + 1;
    if (pattern[i] == '\\' || pattern[i] == '/') mask_start = i + 1;
  }
  // What no Windows volume holds (a pipe, a device) is passed over like a
  // directory when a wildcard finds it, and refused when named: reading it
  // could wait forever or never end.
  const bool named = !HasWildcards(pattern + mask_start);
  int result = 0;
  do {
    if (found.is_directory || (found.is_special && !named)) continue;
    if (found.is_special) {
      result = Fail(queue, "AddFile failed on line %d (not a regular file)\n", line_number);
      break;
    }
    char path[kPathFieldSize];
    if (dir_length + strlen(found.name) > kPathFieldSize - 1) {
      result = Fail(queue, "AddFile failed on line %d\n", line_number);
      break;
    }
    memcpy(path, pattern, dir_length);
    SetField(path + dir_length, sizeof(path) - dir_length, found.name);
    if (QueueFile(queue, path, out_path, line_number) != 0) {
      result = 1;
      break;
    }
  } while (FindNext(search, &found));
  FindDone(search);
  return result;
}

// Carries out the statements of `script` with the added files going
// through `queue`.
static int ReadStatements(FILE* script, MakerSettings* settings, CompressQueue* queue) {
  printf("Processing QUIBscript\n---------------------\n");
  char line[kScriptLineMax + 1];
  char out_path[kPathFieldSize] = {0};
  int line_number = 0;
  while (ReadScriptLine(line, sizeof(line), script) != nullptr) {
    // A file before this line failed: its messages end the reading.
    if (queue->failed) return 1;
    size_t n = strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    ++line_number;

    char* keyword = line;
    while (*keyword == ' ') ++keyword;
    if (*keyword == 0 || *keyword == '#' || *keyword == ';') continue;
    char* argument = strchr(keyword, ' ');
    if (argument == nullptr) {
      if (strcmp(keyword, "Silent") != 0)
        return Fail(queue, "Invalid token on line %d\n", line_number);
      argument = keyword + strlen(keyword);
    } else {
      *argument++ = 0;
      while (*argument == ' ') ++argument;
    }

    if (SameNameIgnoringCase(keyword, "Name")) {
      SetField(settings->name, sizeof(settings->name), argument);
      QueuePrintf(queue, "Name set to: \"%s\"\n", settings->name);
    } else if (SameNameIgnoringCase(keyword, "Text")) {
      SetField(settings->text, sizeof(settings->text), argument);
      QueuePrintf(queue, "Text set to: \"%s\"\n", settings->text);
    } else if (SameNameIgnoringCase(keyword, "OutFile")) {
      SetField(settings->out_file, sizeof(settings->out_file), argument);
      QueuePrintf(queue, "Output file set to: \"%s\"\n", settings->out_file);
    } else if (SameNameIgnoringCase(keyword, "ExecFile")) {
      AppendCommand(settings, argument, queue);
    } else if (SameNameIgnoringCase(keyword, "DefaultDir")) {
      SetField(settings->default_dir, sizeof(settings->default_dir), argument);
      QueuePrintf(queue, "Default install directory set to: \"%s\"\n", settings->default_dir);
    } else if (SameNameIgnoringCase(keyword, "SetOutPath")) {
      SetOutputPath(out_path, argument);
      QueuePrintf(queue, "Output path set to: \"%s\"\n", out_path);
    } else if (SameNameIgnoringCase(keyword, "Silent")) {
      settings->silent = 1;
      QueuePrintf(queue, "Silent flag set.\n");
    } else if (SameNameIgnoringCase(keyword, "AddFile")) {
      if (AddMatchingFiles(queue, argument, out_path, line_number) != 0) return 1;
    } else {
      return Fail(queue, "Invalid token on line %d\n", line_number);
    }
  }
  if (ferror(script)) {
    return Fail(queue, "Could not read the QUIBscript after line %d\n", line_number);
  }
  return DrainCompressQueue(queue);
}

int ReadScript(FILE* script, MakerSettings* settings, FileTable* table) {
  CompressOptions options;
  DefaultCompressOptions(&options);
  return ReadScriptWith(script, settings, table, &options);
}

int ReadScriptWith(FILE* script, MakerSettings* settings, FileTable* table,
                   const CompressOptions* options) {
  // Large, and one reading at a time.
  static CompressQueue queue;
  StartCompressQueue(&queue, table, options);
  const int result = ReadStatements(script, settings, &queue);
  StopCompressQueue(&queue);
  return result;
}

}  // namespace quib
