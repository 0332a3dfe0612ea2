#include "maker/script_reader.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "format/text_field.h"
#include "maker/explain.h"
#include "maker/file_table.h"
#include "maker/name_rules.h"
#include "maker/platform.h"
#include "maker/search_list.h"
#include "maker/text_encoding.h"

namespace quib {

// The byte with which Windows's text mode ends a file.
const int kCtrlZ = 0x1A;

int ReadScriptLine(FILE* script, char* line) {
  int n = 0;
  bool holds_nul = false;
  for (;;) {
    int c = getc(script);
    if (c == kCtrlZ) {
      // The text ends here. Drain the rest, so that it stays ended for
      // every later read.
      while (getc(script) != EOF) {
      }
      c = EOF;
    }
    if (c == EOF) {
      if (ferror(script)) return kScriptUnreadable;
      if (n == 0) return kScriptEnded;
      break;
    }
    if (c == '\n') break;
    if (c == '\r') {
      const int next = getc(script);
      if (next != '\n' && next != EOF) ungetc(next, script);
      break;
    }
    if (c == 0) holds_nul = true;
    if (n == kScriptLineMax) return kLineTooLong;
    line[n++] = (char)c;
  }
  line[n] = 0;
  return holds_nul ? kLineHoldsNul : kLineRead;
}

// Turns every "/" of `path` into the "\\" that separates directories on
// Windows, where the installer makes directories at backslashes only. No
// ANSI code page has "/" as the second byte of a character, so the bytes
// of a double-byte character stay as they are.
static void UseBackslashes(char* path) {
  for (; *path != 0; ++path) {
    if (*path == '/') *path = '\\';
  }
}

void SetOutputPath(char* out_path, const char* argument) {
  if (argument[0] == '-') {
    SetField(out_path, kPathFieldSize, "");
    return;
  }
  while (*argument == '\\') ++argument;
  // Cut at whole characters, leaving room for the closing backslash, so
  // the path stays within its field and always ends with one.
  const unsigned code_page = PackageCodePage();
  size_t n = WholeCharactersLength(code_page, argument, kPathFieldSize - 1);
  const bool closed = n > 0 && argument[n - 1] == '\\';
  if (!closed) n = WholeCharactersLength(code_page, argument, kPathFieldSize - 2);
  memcpy(out_path, argument, n);
  if (!closed) out_path[n++] = '\\';
  memset(out_path + n, 0, kPathFieldSize - n);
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
__attribute__((format(printf, 2, 3))) static int DrainAndFail(CompressQueue* queue,
                                                              const char* format, ...) {
  if (DrainCompressQueue(queue) == 0) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
  }
  return 1;
}

// The path variables that the installer replaces, always in upper case.
static const char* const kPathVariables[] = {"$PROGRAMFILES", "$DESKTOP", "$INSTDIR", "$VISDIR",
                                             "$DSPDIR",       "$WINDIR",  "$SYSDIR"};

// Warns of every "$" word of `text` that is a path variable apart from
// letter case, which the installer would leave as it is.
static void WarnOfMiscasedVariables(CompressQueue* queue, const char* text, int line_number) {
  for (const char* p = strchr(text, '$'); p != nullptr; p = strchr(p + 1, '$')) {
    char word[16];
    size_t n = 1;
    word[0] = '$';
    while (n < sizeof(word) - 1 && isalpha((unsigned char)p[n])) {
      word[n] = p[n];
      ++n;
    }
    word[n] = 0;
    for (const char* variable : kPathVariables) {
      if (SameNameIgnoringCase(word, variable) && strcmp(word, variable) != 0) {
        QueuePrintf(queue,
                    "Warning: \"%s\" on line %d is not a path variable: path variables are "
                    "written in upper case, as \"%s\"\n",
                    word, line_number, variable);
      }
    }
  }
}

// Carries out the AddFile statement on `line_number`: every file that
// `pattern` finds is queued with the current output path.
static int AddMatchingFiles(CompressQueue* queue, const char* pattern, const char* out_path,
                            int line_number) {
  const unsigned code_page = PackageCodePage();
  const size_t dir_length = DirectoryLength(pattern, "\\");
  // The name that the pattern looks for, after its directory. (A drive
  // without a backslash, "C:*.txt", would name a folder that only Windows
  // knows, and is refused by its colon.)
  const char* mask = pattern + dir_length;
  NameFault fault;
  char message[16 * kPathFieldSize];
  // What no Windows name can be is refused before any search, whatever the
  // volume holds: Windows's search "finds" a device by its name.
  if (CheckWindowsName(mask, strlen(mask), code_page, true, &fault) != kNameHeld) {
    FormatWindowsNameRefusal(mask, false, &fault, message, sizeof(message));
    return DrainAndFail(queue, "%sAddFile failed on line %d\n", message, line_number);
  }
  FindData found;
  // A pattern or a found path longer than a path field cannot name a file
  // that Windows would open, so it finds nothing.
  FindHandle* search = strlen(pattern) < kPathFieldSize ? FindFirst(pattern, &found) : nullptr;
  if (search == nullptr) {
    DrainAndFail(queue, "AddFile failed on line %d (file not found)\n", line_number);
    if (!queue->failed) {
      ExplainPattern(pattern, strlen(pattern) < kPathFieldSize
                                  ? "no file matches it"
                                  : "it is longer than 259 characters");
    }
    return 1;
  }
  // What no Windows volume holds (a pipe, a device) is passed over like a
  // directory when a wildcard finds it, and refused when named: reading it
  // could wait forever or never end.
  const bool named = !HasWildcards(pattern + dir_length);
  int result = 0;
  do {
    if (found.is_directory || (found.is_special && !named)) continue;
    // The path as it would be opened, for the messages; it may pass the
    // field.
    char joined[2 * kPathFieldSize];
    snprintf(joined, sizeof(joined), "%.*s%s", (int)dir_length, pattern, found.name);
    if (found.is_special) {
      result = DrainAndFail(queue, "AddFile failed on line %d (not a regular file)\n", line_number);
      if (!queue->failed) ExplainName("Tried the file", joined, ": it is not a regular file\n");
      break;
    }
    if (found.refusal.reason != kTextConverted) {
      char message[2 * kFoundNameSize];
      FormatNameRefusal(found.found, &found.refusal, message, sizeof(message));
      result = DrainAndFail(queue, "%sAddFile failed on line %d\n", message, line_number);
      break;
    }
    // A name that Windows cannot hold, as a file or in the stored name's
    // folders, would install as something else or as nothing.
    if (CheckWindowsName(found.name, strlen(found.name), code_page, false, &fault) != kNameHeld) {
      FormatWindowsNameRefusal(found.name, false, &fault, message, sizeof(message));
      result = DrainAndFail(queue, "%sAddFile failed on line %d\n", message, line_number);
      break;
    }
    if (CheckWindowsPath(out_path, code_page, &fault) != kNameHeld) {
      char stored[2 * kPathFieldSize];
      snprintf(stored, sizeof(stored), "%s%s", out_path, found.name);
      FormatWindowsNameRefusal(stored, true, &fault, message, sizeof(message));
      result = DrainAndFail(queue, "%sAddFile failed on line %d\n", message, line_number);
      break;
    }
    char path[kPathFieldSize];
    if (dir_length + strlen(found.name) > kPathFieldSize - 1) {
      result = DrainAndFail(queue, "AddFile failed on line %d\n", line_number);
      if (!queue->failed) {
        ExplainName("Tried the file", joined, ": its path is longer than 259 characters\n");
      }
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
  ScriptEncoding encoding;
  TakeScriptEncoding(script, &encoding);
  for (;;) {
    const int read = ReadScriptLine(script, line);
    if (read == kScriptEnded) break;
    // A file before this line failed: its messages end the reading.
    if (queue->failed) return 1;
    if (read == kScriptUnreadable) {
      const int error = errno;
      DrainAndFail(queue, "Could not read the QUIBscript after line %d\n", line_number);
      if (!queue->failed) Explain("Reading the QUIBscript failed: %s\n", strerror(error));
      return 1;
    }
    ++line_number;
    if (read == kLineTooLong) {
      return DrainAndFail(queue, "Line %d is longer than %d bytes\n", line_number, kScriptLineMax);
    }
    if (read == kLineHoldsNul) {
      DrainAndFail(queue, "Line %d holds a NUL byte\n", line_number);
      if (!queue->failed) {
        Explain(
            "A script saved as UTF-16 (\"Unicode\") holds NUL bytes: save it as UTF-8 "
            "or ANSI\n");
      }
      return 1;
    }

    char* keyword = line;
    while (*keyword == ' ') ++keyword;
    if (*keyword == 0 || *keyword == '#' || *keyword == ';') continue;
    char* argument = strchr(keyword, ' ');
    if (argument == nullptr) {
      if (strcmp(keyword, "Silent") != 0)
        return DrainAndFail(queue, "Invalid token on line %d\n", line_number);
      argument = keyword + strlen(keyword);
    } else {
      *argument++ = 0;
      while (*argument == ' ') ++argument;
    }
    char refusal[256];
    if (ConvertStatementArgument(&encoding, keyword, argument, sizeof(line) - (argument - line),
                                 line_number, refusal, sizeof(refusal)) != 0) {
      return DrainAndFail(queue, "%s", refusal);
    }
    if (IsPathStatement(keyword)) UseBackslashes(argument);

    if (SameNameIgnoringCase(keyword, "Name")) {
      SetFieldByCharacters(settings->name, sizeof(settings->name), argument);
      QueuePrintf(queue, "Name set to: \"%s\"\n", settings->name);
    } else if (SameNameIgnoringCase(keyword, "Text")) {
      SetFieldByCharacters(settings->text, sizeof(settings->text), argument);
      QueuePrintf(queue, "Text set to: \"%s\"\n", settings->text);
    } else if (SameNameIgnoringCase(keyword, "OutFile")) {
      SetFieldByCharacters(settings->out_file, sizeof(settings->out_file), argument);
      QueuePrintf(queue, "Output file set to: \"%s\"\n", settings->out_file);
    } else if (SameNameIgnoringCase(keyword, "ExecFile")) {
      AppendCommand(settings, argument, queue);
    } else if (SameNameIgnoringCase(keyword, "DefaultDir")) {
      SetFieldByCharacters(settings->default_dir, sizeof(settings->default_dir), argument);
      QueuePrintf(queue, "Default install directory set to: \"%s\"\n", settings->default_dir);
    } else if (SameNameIgnoringCase(keyword, "SetOutPath")) {
      SetOutputPath(out_path, argument);
      QueuePrintf(queue, "Output path set to: \"%s\"\n", out_path);
      WarnOfMiscasedVariables(queue, out_path, line_number);
    } else if (SameNameIgnoringCase(keyword, "Silent")) {
      settings->silent = 1;
      QueuePrintf(queue, "Silent flag set.\n");
    } else if (SameNameIgnoringCase(keyword, "AddFile")) {
      WarnOfMiscasedVariables(queue, argument, line_number);
      if (AddMatchingFiles(queue, argument, out_path, line_number) != 0) return 1;
    } else {
      return DrainAndFail(queue, "Invalid token on line %d\n", line_number);
    }
  }
  return DrainCompressQueue(queue);
}

int ReadScript(FILE* script, MakerSettings* settings, FileTable* table) {
  CompressOptions options;
  DefaultCompressOptions(&options);
  return ReadScriptWith(script, settings, table, &options);
}

// Puts out the messages of the files in flight, before the notice that
// text is converted: the statement that converts first comes behind them.
static void DrainBeforeNotice(void* queue) {
  DrainCompressQueue(static_cast<CompressQueue*>(queue));
}

int ReadScriptWith(FILE* script, MakerSettings* settings, FileTable* table,
                   const CompressOptions* options) {
  CompressQueue queue;
  StartCompressQueue(&queue, table, options);
  SetConversionNoticeHook(DrainBeforeNotice, &queue);
  const int result = ReadStatements(script, settings, &queue);
  SetConversionNoticeHook(nullptr, nullptr);
  StopCompressQueue(&queue);
  return result;
}

}  // namespace quib
