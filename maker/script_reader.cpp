#include "maker/script_reader.h"

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "format/path_variables.h"
#include "format/text_field.h"
#include "maker/command_program.h"
#include "maker/disk.h"
#include "maker/explain.h"
#include "maker/file_table.h"
#include "maker/keywords.h"
#include "maker/name_case.h"
#include "maker/name_rules.h"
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

// Whether the argument of the statement `keyword` names a file or a
// directory, and is converted and taken as a path: OutFile, DefaultDir,
// SetOutPath, AddFile and AddTree, in any case.
static bool IsPathStatement(const char* keyword) {
  return SameNameIgnoringCase(keyword, "OutFile") || SameNameIgnoringCase(keyword, "DefaultDir") ||
         SameNameIgnoringCase(keyword, "SetOutPath") || SameNameIgnoringCase(keyword, "AddFile") ||
         SameNameIgnoringCase(keyword, "AddTree");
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

// What a failure of the reader explains on standard error behind its
// message (explain.h): `explain`, called with `what`; nothing when null.
struct Explanation {
  void (*explain)(const void* what);
  const void* what;
};

const Explanation kUnexplained = {nullptr, nullptr};

// Ends the reading with an error of the reader's own: the files in flight
// enter first, and the error, then what `why` explains of it, is printed
// only when none of them failed.
__attribute__((format(printf, 3, 4))) static int DrainAndFail(CompressQueue* queue, Explanation why,
                                                              const char* format, ...) {
  if (DrainCompressQueue(queue) == 0) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    if (why.explain != nullptr) why.explain(why.what);
  }
  return 1;
}

// A name that the reader tried, as ExplainName tells it: `what` ("Tried
// the file"), the name, and `detail` (": ...\n") behind it; then, when
// `elsewhere`, where the script lies, for a relative name that was not
// found.
struct TriedName {
  const char* what;
  const char* name;
  const char* detail;
  bool elsewhere;
};

// Explains the TriedName at `what`.
static void ExplainTriedName(const void* what) {
  const TriedName* tried = static_cast<const TriedName*>(what);
  ExplainName(tried->what, tried->name, "%s", tried->detail);
  if (tried->elsewhere) ExplainScriptElsewhere();
}

// The explanation of `tried`, which lives as long as the call that takes it.
static Explanation Tried(const TriedName& tried) {
  return {ExplainTriedName, &tried};
}

// An AddFile pattern that found nothing, as ExplainPattern tells it, and
// where the script lies when `elsewhere`.
struct TriedPattern {
  const char* pattern;
  const char* reason;
  bool elsewhere;
};

// Explains the TriedPattern at `what`.
static void ExplainTriedPattern(const void* what) {
  const TriedPattern* tried = static_cast<const TriedPattern*>(what);
  ExplainPattern(tried->pattern, tried->reason);
  if (tried->elsewhere) ExplainScriptElsewhere();
}

// The explanation of `tried`, which lives as long as the call that takes it.
static Explanation TriedSearch(const TriedPattern& tried) {
  return {ExplainTriedPattern, &tried};
}

// Explains with the text at `what`.
static void ExplainText(const void* what) {
  Explain("%s", static_cast<const char*>(what));
}

// The explanation that is the text `text`.
static Explanation Text(const char* text) {
  return {ExplainText, text};
}

// A line that is no statement: its first word, and what follows the space
// after it.
struct InvalidToken {
  const char* word;
  const char* rest;
};

// Explains the InvalidToken at `what`.
static void ExplainToken(const void* what) {
  const InvalidToken* token = static_cast<const InvalidToken*>(what);
  ExplainInvalidToken(token->word, token->rest);
}

// Ends the reading at the line `line_number`, which is no statement: its
// first word is `word`, and `rest` follows the space after it.
static int FailOnToken(CompressQueue* queue, const char* word, const char* rest, int line_number) {
  const InvalidToken token = {word, rest};
  return DrainAndFail(queue, {ExplainToken, &token}, "Invalid token on line %d\n", line_number);
}

// Characters of the package code page in `text`.
static int CountCharacters(const char* text) {
  const unsigned code_page = PackageCodePage();
  int count = 0;
  for (size_t n; (n = CodePageCharacterLength(code_page, text)) != 0; text += n) ++count;
  return count;
}

// Warns when the `setting` (Name or Text) of line `line_number` keeps less
// than its argument, `stored` of `argument`, and says how much it kept.
static void WarnOfCut(CompressQueue* queue, const char* setting, const char* stored,
                      const char* argument, int line_number) {
  if (strlen(stored) == strlen(argument)) return;
  QueuePrintf(queue,
              "Warning: the %s on line %d is cut to its first %d characters (of %d): a %s holds "
              "%d bytes\n",
              setting, line_number, CountCharacters(stored), CountCharacters(argument), setting,
              (int)kTextFieldSize - 1);
}

// Warns when the installer cannot start the command `command` of the
// ExecFile line `line_number`: it names no program, or only a document.
static void WarnOfNoProgram(CompressQueue* queue, const char* command, int line_number) {
  char document[kCommandListSize];
  const int program = FindCommandProgram(PackageCodePage(), command, document, sizeof(document));
  if (program == kCommandNamesNothing) {
    QueuePrintf(queue,
                "Warning: the ExecFile command on line %d names no program: the installer starts "
                "nothing for it\n",
                line_number);
  } else if (program == kCommandNamesDocument) {
    QueuePrintf(queue,
                "Warning: \"%s\" on line %d is no program that Windows starts (.exe, .com, .bat or "
                ".cmd), so the installer cannot start it; to open a document, write: ExecFile "
                "$SYSDIR\\cmd.exe /c start \"\" \"%s\"\n",
                document, line_number, document);
  }
}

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
    for (int kind = 0; kind < kPathVariableCount; ++kind) {
      const char* variable = PathVariableName(kind);
      if (SameNameIgnoringCase(word, variable) && strcmp(word, variable) != 0) {
        QueuePrintf(queue,
                    "Warning: \"%s\" on line %d is not a path variable: path variables are "
                    "written in upper case, as \"%s\"\n",
                    word, line_number, variable);
      }
    }
  }
}

// Checks the names that the package would hold for one found file, before
// the file is read. The name below the folder searched, `below` (the found
// name, or for a tree its path below the tree's folder), may not hold a
// path variable, which the installer would replace: only the author's own
// SetOutPath may. And the stored name, `out_path` followed by `below`, may
// not differ only in letter case from one added before, which Windows
// would take for the same file. Returns 0, or 1 after the refusal.
static int CheckStoredName(CompressQueue* queue, StoredNames* names, const char* below,
                           const char* out_path, int line_number) {
  const char* variable = FindPathVariable(below);
  if (variable != nullptr) {
    return DrainAndFail(queue, kUnexplained,
                        "AddFile: \"%s\" holds \"%s\", which the installer would take for a path "
                        "variable\nAddFile failed on line %d\n",
                        below, variable, line_number);
  }
  char stored[2 * kPathFieldSize];
  snprintf(stored, sizeof(stored), "%s%s", out_path, below);
  // A longer one is refused when the file is read.
  if (strlen(stored) + 1 > kMaxNameLength) return 0;
  int earlier_line = 0;
  const char* earlier = RecordStoredName(names, stored, line_number, &earlier_line);
  if (earlier != nullptr) {
    return DrainAndFail(queue, kUnexplained,
                        "AddFile: \"%s\" differs only in letter case from \"%s\", added on line "
                        "%d: Windows would install them as one file\nAddFile failed on line %d\n",
                        stored, earlier, earlier_line, line_number);
  }
  return 0;
}

// Adds the file `found` of the folder `folder` (its path, empty or ending
// with a backslash) as the AddFile statement on `line_number` adds a file,
// stored as `out_path`, then `below_folder` (for a tree, the folders below
// its own, each ending with a backslash; else empty), then the found name.
// Returns 0, or 1 after the messages of the failure, which end the reading.
static int AddFoundFile(const MakerDisk* disk, CompressQueue* queue, StoredNames* names,
                        const char* folder, const char* below_folder, const char* out_path,
                        const FindData& found, int line_number) {
  // The path as it would be opened, for the messages; it may pass the
  // field.
  char joined[2 * kPathFieldSize];
  snprintf(joined, sizeof(joined), "%s%s", folder, found.name);
  if (found.is_special) {
    return DrainAndFail(queue,
                        Tried({"Tried the file", joined, ": it is not a regular file\n", false}),
                        "AddFile failed on line %d (not a regular file)\n", line_number);
  }
  if (found.refusal.reason != kTextConverted) {
    char message[2 * kFoundNameSize];
    FormatTextRefusal(&found.refusal, found.found, line_number, message, sizeof(message));
    return DrainAndFail(queue, kUnexplained, "%sAddFile failed on line %d\n", message, line_number);
  }
  // A name that Windows cannot hold, as a file or in the stored name's
  // folders, would install as something else or as nothing.
  const unsigned code_page = PackageCodePage();
  NameFault fault;
  char message[16 * kPathFieldSize];
  if (CheckWindowsName(found.name, strlen(found.name), code_page, false, &fault) != kNameHeld) {
    FormatWindowsNameRefusal(found.name, false, &fault, message, sizeof(message));
    return DrainAndFail(queue, kUnexplained, "%sAddFile failed on line %d\n", message, line_number);
  }
  char entry_out_path[2 * kPathFieldSize];
  snprintf(entry_out_path, sizeof(entry_out_path), "%s%s", out_path, below_folder);
  if (CheckWindowsPath(entry_out_path, code_page, &fault) != kNameHeld) {
    char stored[3 * kPathFieldSize];
    snprintf(stored, sizeof(stored), "%s%s", entry_out_path, found.name);
    FormatWindowsNameRefusal(stored, true, &fault, message, sizeof(message));
    return DrainAndFail(queue, kUnexplained, "%sAddFile failed on line %d\n", message, line_number);
  }
  char below[2 * kPathFieldSize];
  snprintf(below, sizeof(below), "%s%s", below_folder, found.name);
  if (CheckStoredName(queue, names, below, out_path, line_number) != 0) return 1;
  const size_t dir_length = strlen(folder);
  if (dir_length + strlen(found.name) > kPathFieldSize - 1) {
    char detail[64];
    snprintf(detail, sizeof(detail), ": its path is longer than %u characters\n",
             kPathFieldSize - 1);
    return DrainAndFail(queue, Tried({"Tried the file", joined, detail, false}),
                        "AddFile failed on line %d\n", line_number);
  }
  if (strlen(entry_out_path) > kPathFieldSize - 1) {
    // Deep in a tree the output path itself passes the field.
    char detail[sizeof(entry_out_path) + sizeof(found.name) + 64];
    snprintf(detail, sizeof(detail),
             ": its stored name \"%s%s\" would be longer than %u characters\n", entry_out_path,
             found.name, kMaxNameLength - 1);
    return DrainAndFail(queue, Tried({"Tried the file", joined, detail, false}),
                        "AddFile failed on line %d\n", line_number);
  }
  return QueueFile(queue, disk, joined, entry_out_path, line_number);
}

// Warns that the AddFile line `line_number`, whose `pattern` (its directory
// `dir_length` bytes long) found nothing but folders, added nothing, and
// tells how to add files of a folder: `named` when the pattern has no
// wildcards and so names a folder; `first_folder` is the first folder that
// a wildcard found, "." and ".." passed over, or empty when there is none.
static void WarnOfFolders(CompressQueue* queue, const char* pattern, size_t dir_length, bool named,
                          const char* first_folder, int line_number) {
  // As the line could be written again: without the blanks that the
  // search drops from its end.
  int n = (int)strlen(pattern);
  while (n > 0 && pattern[n - 1] == ' ') --n;
  if (named) {
    QueuePrintf(queue,
                "Warning: \"%.*s\" on line %d is a folder, and AddFile adds files only: write "
                "\"AddFile %.*s\\*\" for the files in it, or \"AddTree %.*s\" for every file below "
                "it\n",
                n, pattern, line_number, n, pattern, n, pattern);
    return;
  }
  if (first_folder[0] == 0) {
    QueuePrintf(queue, "Warning: \"%.*s\" on line %d finds no file, and AddFile added nothing\n", n,
                pattern, line_number);
    return;
  }
  // "dir\\*" asks for the whole folder, which AddTree takes; a narrower
  // wildcard asks for some of its folders, of which AddTree takes one.
  const char* mask = pattern + dir_length;
  const bool whole = strcmp(mask, "*") == 0 || strcmp(mask, "*.*") == 0;
  char tree[2 * kPathFieldSize];
  if (!whole) {
    snprintf(tree, sizeof(tree), "%.*s%s", (int)dir_length, pattern, first_folder);
  } else if (dir_length == 0) {
    SetField(tree, sizeof(tree), ".");
  } else {
    // The folder without its backslash, unless that is all of it.
    const int k =
        dir_length > 1 && pattern[dir_length - 2] != ':' ? (int)dir_length - 1 : (int)dir_length;
    snprintf(tree, sizeof(tree), "%.*s", k, pattern);
  }
  QueuePrintf(queue,
              "Warning: \"%.*s\" on line %d finds only folders, and AddFile adds files only: write "
              "\"AddTree %s\" for every file below %s\n",
              n, pattern, line_number, tree, whole ? "the folder" : "the first of them");
}

// Carries out the AddFile statement on `line_number`: every file that
// `pattern` finds on `disk` is queued with the current output path.
static int AddMatchingFiles(const MakerDisk* disk, CompressQueue* queue, StoredNames* names,
                            const char* pattern, const char* out_path, int line_number) {
  const size_t dir_length = DirectoryLength(pattern, "\\");
  // The name that the pattern looks for, after its directory. (A drive
  // without a backslash, "C:*.txt", would name a folder that only Windows
  // knows, and is refused by its colon.)
  const char* mask = pattern + dir_length;
  NameFault fault;
  char message[16 * kPathFieldSize];
  // What no Windows name can be is refused before any search, whatever the
  // volume holds: Windows's search "finds" a device by its name.
  if (CheckWindowsName(mask, strlen(mask), PackageCodePage(), true, &fault) != kNameHeld) {
    FormatWindowsNameRefusal(mask, false, &fault, message, sizeof(message));
    return DrainAndFail(queue, kUnexplained, "%sAddFile failed on line %d\n", message, line_number);
  }
  FindData found;
  // A pattern or a found path longer than a path field cannot name a file
  // that Windows would open, so it finds nothing.
  FindHandle* search =
      strlen(pattern) < kPathFieldSize ? disk->find_first(disk->context, pattern, &found) : nullptr;
  if (search == nullptr) {
    const bool fits = strlen(pattern) < kPathFieldSize;
    char too_long[64];
    snprintf(too_long, sizeof(too_long), "it is longer than %u characters", kPathFieldSize - 1);
    return DrainAndFail(queue,
                        TriedSearch({pattern, fits ? "no file matches it" : too_long,
                                     fits && IsRelativeName(pattern)}),
                        "AddFile failed on line %d (file not found)\n", line_number);
  }
  char folder[kPathFieldSize];
  memcpy(folder, pattern, dir_length);
  folder[dir_length] = 0;
  // What no Windows volume holds (a pipe, a device) is passed over like a
  // directory when a wildcard finds it, and refused when named: reading it
  // could wait forever or never end.
  const bool named = !HasWildcards(pattern + dir_length);
  int result = 0;
  bool only_folders = true;
  // The first folder found other than "." and "..", for the warning.
  char first_folder[kPathFieldSize] = "";
  do {
    if (found.is_directory) {
      const bool dots = strcmp(found.found, ".") == 0 || strcmp(found.found, "..") == 0;
      if (!dots && first_folder[0] == 0 && found.refusal.reason == kTextConverted) {
        SetField(first_folder, sizeof(first_folder), found.name);
      }
      continue;
    }
    only_folders = false;
    if (found.is_special && !named) continue;
    result = AddFoundFile(disk, queue, names, folder, "", out_path, found, line_number);
  } while (result == 0 && disk->find_next(search, &found));
  disk->find_done(search);
  if (result == 0 && only_folders) {
    WarnOfFolders(queue, pattern, dir_length, named, first_folder, line_number);
  }
  return result;
}

// One AddTree statement as it goes through its folders.
struct TreeWalk {
  const MakerDisk* disk;
  CompressQueue* queue;
  StoredNames* names;
  const char* out_path;  // the output path of the tree's own folder
  int line_number;
  int files;          // found and queued
  int empty_folders;  // that hold no file, however deep
  int folder_links;   // links to folders, passed over
};

// Most bytes of the folder paths that a tree walk composes: beyond a path
// field, so that what passes the field is refused by its messages.
const size_t kTreePathSize = 2 * kPathFieldSize;

// Room for the names of a folder's subfolders at first; it doubles.
const size_t kSubfolderNamesRoom = 1024;

// Prints the failure of an AddTree line whose folder `folder` cannot be
// searched, for `reason`, and where the script lies when `elsewhere`.
// Returns 1.
static int FailFolder(TreeWalk* walk, const char* folder, const char* reason,
                      bool elsewhere = false) {
  char detail[128];
  snprintf(detail, sizeof(detail), ": %s\n", reason);
  return DrainAndFail(walk->queue, Tried({"Tried the folder", folder, detail, elsewhere}),
                      "AddTree failed on line %d (folder not found)\n", walk->line_number);
}

// FailFolder for a folder of which `what` ("its path is") is longer than
// a path field holds.
static int FailLongFolder(TreeWalk* walk, const char* folder, const char* what) {
  char reason[96];
  snprintf(reason, sizeof(reason), "%s longer than %u characters", what, kPathFieldSize - 1);
  return FailFolder(walk, folder, reason);
}

// Adds the files of the folder `folder` (kTreePathSize bytes: its path,
// ending with a backslash), then those of each of its subfolders in turn,
// in the order of the search: the files of a folder before its subfolders.
// The folders from `below_start` on are those below the tree's own folder,
// which the stored names keep. Links to folders are passed over, so that no
// link can lead the walk round in a circle. Sets `*any_file` when the
// folder or one below it holds a file. Returns 0, or 1 after the messages
// of the failure.
static int AddTreeFolder(TreeWalk* walk, char* folder, size_t below_start, bool* any_file) {
  const size_t folder_length = strlen(folder);
  char pattern[kTreePathSize];
  snprintf(pattern, sizeof(pattern), "%s*", folder);
  if (strlen(pattern) > kPathFieldSize - 1) return FailLongFolder(walk, folder, "its path is");
  FindData found;
  const MakerDisk* disk = walk->disk;
  FindHandle* search = disk->find_first(disk->context, pattern, &found);
  if (search == nullptr) {
    // The tree's own folder, named by the script.
    const bool named = below_start == folder_length;
    return FailFolder(walk, folder, "it is not a folder that can be read",
                      named && IsRelativeName(folder));
  }
  // The subfolders, taken once the files are in: their names one after the
  // other, each with its terminating zero.
  char* subfolders = nullptr;
  size_t used = 0, capacity = 0;
  const int files_before = walk->files;
  int result = 0;
  do {
    if (strcmp(found.found, ".") == 0 || strcmp(found.found, "..") == 0) continue;
    if (found.is_directory && found.is_link) {
      walk->folder_links++;
    } else if (found.is_directory) {
      if (found.refusal.reason != kTextConverted) {
        char message[2 * kFoundNameSize];
        FormatTextRefusal(&found.refusal, found.found, walk->line_number, message, sizeof(message));
        result = DrainAndFail(walk->queue, kUnexplained, "%sAddFile failed on line %d\n", message,
                              walk->line_number);
        break;
      }
      const size_t n = strlen(found.name) + 1;
      if (used + n > capacity) {
        capacity = capacity == 0 ? kSubfolderNamesRoom : 2 * capacity;
        while (used + n > capacity) capacity *= 2;
        char* grown = static_cast<char*>(realloc(subfolders, capacity));
        if (grown == nullptr) {
          printf("Call to malloc() failed! - exiting!\n");
          exit(1);
        }
        subfolders = grown;
      }
      memcpy(subfolders + used, found.name, n);
      used += n;
    } else if (!found.is_special) {
      // What no Windows volume holds is passed over, as by a wildcard.
      result = AddFoundFile(disk, walk->queue, walk->names, folder, folder + below_start,
                            walk->out_path, found, walk->line_number);
      walk->files++;
    }
  } while (result == 0 && disk->find_next(search, &found));
  disk->find_done(search);
  bool below_has_file = false;
  for (size_t at = 0; result == 0 && at < used; at += strlen(subfolders + at) + 1) {
    const char* name = subfolders + at;
    if (folder_length + strlen(name) + 1 > kPathFieldSize - 1) {
      result = FailLongFolder(walk, folder, "a folder in it has a path");
      break;
    }
    snprintf(folder + folder_length, kTreePathSize - folder_length, "%s\\", name);
    result = AddTreeFolder(walk, folder, below_start, &below_has_file);
    folder[folder_length] = 0;
  }
  free(subfolders);
  if (walk->files > files_before || below_has_file) {
    *any_file = true;
  } else {
    walk->empty_folders++;
  }
  return result;
}

// "1 file" or "N files": `count` and the singular or the plural.
static const char* Counted(int count, const char* one, const char* many, char* text, size_t cap) {
  snprintf(text, cap, "%d %s", count, count == 1 ? one : many);
  return text;
}

// Carries out the AddTree statement on `line_number`: every regular file
// in the folder `dir` of `disk` and in the folders below it, at any depth, is queued
// as AddFile queues a file, stored below the current output path `out_path`
// with the folders below `dir` in front of its name. Ends with a line that
// counts what was passed over.
static int AddFolderTree(const MakerDisk* disk, CompressQueue* queue, StoredNames* names,
                         const char* dir, const char* out_path, int line_number) {
  TreeWalk walk = {disk, queue, names, out_path, line_number, 0, 0, 0};
  // A blank after the folder's name is dropped, as Windows drops it from
  // the last name of a path.
  size_t n = strlen(dir);
  while (n > 0 && dir[n - 1] == ' ') --n;
  if (n == 0) return FailFolder(&walk, dir, "no folder is named");
  if (n > kPathFieldSize - 1) return FailLongFolder(&walk, dir, "its path is");
  char given[kPathFieldSize];
  memcpy(given, dir, n);
  given[n] = 0;
  // "C:" is the current folder of drive C, which a backslash would turn
  // into its root.
  const bool has_end = given[n - 1] == '\\' || given[n - 1] == ':';
  char folder[kTreePathSize];
  snprintf(folder, sizeof(folder), "%s%s", given, has_end ? "" : "\\");
  bool any_file = false;
  if (AddTreeFolder(&walk, folder, strlen(folder), &any_file) != 0) return 1;
  char files[32], empty[48], links[48];
  QueuePrintf(
      queue, "Added tree \"%s\": %s; passed over %s and %s\n", given,
      Counted(walk.files, "file", "files", files, sizeof(files)),
      Counted(walk.empty_folders, "empty folder", "empty folders", empty, sizeof(empty)),
      Counted(walk.folder_links, "link to a folder", "links to folders", links, sizeof(links)));
  return 0;
}

// Carries out the statements of `script` with the added files found on
// `disk` going through `queue`, and their stored names into `names`.
static int ReadStatements(const MakerDisk* disk, FILE* script, MakerSettings* settings,
                          CompressQueue* queue, StoredNames* names) {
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
      char why[128];
      snprintf(why, sizeof(why), "Reading the QUIBscript failed: %s\n", strerror(errno));
      return DrainAndFail(queue, Text(why), "Could not read the QUIBscript after line %d\n",
                          line_number);
    }
    ++line_number;
    if (read == kLineTooLong) {
      return DrainAndFail(queue, kUnexplained, "Line %d is longer than %d bytes\n", line_number,
                          kScriptLineMax);
    }
    if (read == kLineHoldsNul) {
      return DrainAndFail(queue,
                          Text("A script saved as UTF-16 (\"Unicode\") holds NUL bytes: save it "
                               "as UTF-8 or ANSI\n"),
                          "Line %d holds a NUL byte\n", line_number);
    }

    char* keyword = line;
    while (*keyword == ' ') ++keyword;
    if (*keyword == 0 || *keyword == '#' || *keyword == ';') continue;
    char* argument = strchr(keyword, ' ');
    if (argument == nullptr) {
      if (strcmp(keyword, "Silent") != 0) return FailOnToken(queue, keyword, "", line_number);
      argument = keyword + strlen(keyword);
    } else {
      *argument++ = 0;
      while (*argument == ' ') ++argument;
    }
    const bool is_path = IsPathStatement(keyword);
    TextRefusal refusal;
    if (ConvertStatementArgument(&encoding, is_path, argument, sizeof(line) - (argument - line),
                                 &refusal) != 0) {
      char message[256];
      FormatTextRefusal(&refusal, nullptr, line_number, message, sizeof(message));
      return DrainAndFail(queue, kUnexplained, "%s", message);
    }
    if (is_path) UseBackslashes(argument);

    if (SameNameIgnoringCase(keyword, "Name")) {
      SetFieldByCharacters(settings->name, sizeof(settings->name), argument);
      QueuePrintf(queue, "Name set to: \"%s\"\n", settings->name);
      WarnOfCut(queue, "Name", settings->name, argument, line_number);
    } else if (SameNameIgnoringCase(keyword, "Text")) {
      SetFieldByCharacters(settings->text, sizeof(settings->text), argument);
      QueuePrintf(queue, "Text set to: \"%s\"\n", settings->text);
      WarnOfCut(queue, "Text", settings->text, argument, line_number);
    } else if (SameNameIgnoringCase(keyword, "OutFile")) {
      SetFieldByCharacters(settings->out_file, sizeof(settings->out_file), argument);
      QueuePrintf(queue, "Output file set to: \"%s\"\n", settings->out_file);
    } else if (SameNameIgnoringCase(keyword, "ExecFile")) {
      const size_t listed = strlen(settings->commands);
      AppendCommand(settings, argument, queue);
      if (strlen(settings->commands) != listed) WarnOfNoProgram(queue, argument, line_number);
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
      if (AddMatchingFiles(disk, queue, names, argument, out_path, line_number) != 0) return 1;
    } else if (SameNameIgnoringCase(keyword, "AddTree")) {
      WarnOfMiscasedVariables(queue, argument, line_number);
      if (AddFolderTree(disk, queue, names, argument, out_path, line_number) != 0) return 1;
    } else {
      return FailOnToken(queue, keyword, argument, line_number);
    }
  }
  // The files in flight are the caller's to enter.
  return queue->failed ? 1 : 0;
}

int ReadScript(const MakerDisk* disk, FILE* script, MakerSettings* settings, FileTable* table) {
  CompressOptions options;
  DefaultCompressOptions(&options);
  return ReadScriptWith(disk, script, settings, table, &options);
}

// Puts out the messages of the files in flight, before the notice that
// text is converted: the statement that converts first comes behind them.
static void DrainBeforeNotice(void* queue) {
  DrainCompressQueue(static_cast<CompressQueue*>(queue));
}

// The end of a script for ReadScriptWith: every file enters.
static int DrainAtEnd(void*, CompressQueue* queue) {
  return DrainCompressQueue(queue);
}

int ReadScriptWith(const MakerDisk* disk, FILE* script, MakerSettings* settings, FileTable* table,
                   const CompressOptions* options) {
  return ReadScriptThen(disk, script, settings, table, options, DrainAtEnd, nullptr);
}

int ReadScriptThen(const MakerDisk* disk, FILE* script, MakerSettings* settings, FileTable* table,
                   const CompressOptions* options, ScriptEndHook at_end, void* context) {
  CompressQueue queue;
  StartCompressQueue(&queue, table, options);
  StoredNames names;
  memset(&names, 0, sizeof(names));
  SetConversionNoticeHook(DrainBeforeNotice, &queue);
  int result = ReadStatements(disk, script, settings, &queue, &names);
  if (result == 0) result = at_end(context, &queue);
  SetConversionNoticeHook(nullptr, nullptr);
  StopCompressQueue(&queue);
  FreeStoredNames(&names);
  return result;
}

}  // namespace quib
