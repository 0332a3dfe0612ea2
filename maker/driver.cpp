#include "maker/driver.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "maker/explain.h"
#include "maker/quibfile_commands.h"
#include "maker/maker_options.h"
#include "maker/maker_settings.h"
#include "maker/name_rules.h"
#include "maker/package_output.h"
#include "maker/platform.h"
#include "maker/script_reader.h"
#include "maker/text_encoding.h"

namespace quib {

static const char kBanner[] =
    "Smidquib Maker version 1.0\n"
    "Builds self-installing QUIB packages for 32-bit Windows\n"
    "Reads a QUIBscript, writes a QUIBfile\n"
    "Written by the QUIB developers\n";

// What -h and --help print behind the banner.
static const char kHelp[] =
    "Usage: smidquib QUIBscript.qsc\n"
    "       smidquib --list [--json] QUIBfile\n"
    "       smidquib --verify QUIBfile\n"
    "       smidquib --extract [--force] QUIBfile DIR\n"
    "       smidquib -h | --help | --version\n"
    "Reads the QUIBscript (given with or without its .qsc) and writes the QUIBfile that\n"
    "its OutFile line names (quib.exe when it names none). Names in the script are taken\n"
    "relative to the current directory: run the maker in the script's folder, or with\n"
    "-C and that folder.\n"
    "\n"
    "  -C DIR              run as if started in the folder DIR, before anything else;\n"
    "                      allowed with every form above, and more than once, each DIR\n"
    "                      taken from the one before\n"
    "  --list QUIBfile     print the package's Name, Text, DefaultDir and Silent, each\n"
    "                      file's stored name with its compressed and uncompressed\n"
    "                      sizes, and the commands\n"
    "  --json              with --list: print the same as one JSON object\n"
    "  --verify QUIBfile   inflate every file and check the layout as the installer\n"
    "                      does; name the first fault\n"
    "  --extract QUIBfile DIR\n"
    "                      write every file below the folder DIR, made if missing: a\n"
    "                      path variable or a drive becomes a folder of its own, and\n"
    "                      names with .. are refused\n"
    "  --force             with --extract: replace files that are there already\n"
    "  -h, --help          print this help\n"
    "  --version           print the banner\n"
    "  --                  take what follows as names, also those that begin with -\n"
    "\n"
    "Texts of a QUIBfile are printed in UTF-8, read in the package code page: the\n"
    "system's ANSI code page on Windows; on Linux QUIB_CODEPAGE, or else the locale.\n"
    "Exit code 0 when the QUIBfile was written, or is whole, listed or extracted; 1\n"
    "otherwise, and for a command line that is not understood, whose usage goes to\n"
    "standard error.\n";

// Opens the script on `disk` as named, or else with ".qsc" appended.
// Reports the failure of the last attempt made, then each attempt with its
// reason.
static FILE* OpenScriptOrFallback(const MakerDisk* disk, const char* name) {
  FILE* script = disk->open_read(disk->context, name, kSystemName);
  if (script != nullptr) return script;
  const int first_error = errno;
  char with_qsc[kPathFieldSize];
  // A name whose ".qsc" form does not fit gets no second attempt; the first
  // attempt's error is reported.
  const bool tries_qsc = strlen(name) + 4 <= sizeof(with_qsc) - 1;
  if (tries_qsc) {
    snprintf(with_qsc, sizeof(with_qsc), "%s.qsc", name);
    script = disk->open_read(disk->context, with_qsc, kSystemName);
  }
  if (script != nullptr) return script;
  const int last_error = errno;
  PrintError("Can't open QUIBscript");
  ExplainName("Tried the QUIBscript", name, ": %s\n", strerror(first_error));
  if (tries_qsc) ExplainName("Tried the QUIBscript", with_qsc, ": %s\n", strerror(last_error));
  return nullptr;
}

// Appends a blank and `arg` to the command line `line` (capacity `cap`),
// between quotes when it holds a blank or is empty, so that it can be run
// as it is shown.
static void AppendArgument(char* line, size_t cap, const char* arg) {
  const size_t used = strlen(line);
  const bool quoted = arg[0] == 0 || strpbrk(arg, " \t") != nullptr;
  snprintf(line + used, cap - used, quoted ? " \"%s\"" : " %s", arg);
}

// Notes where the QUIBscript `name` of the command line `options` lies
// when that is not the current directory, with the command that would run
// the maker there, for the explanations of names that are not found.
static void NoteWhereTheScriptLies(const MakerOptions* options, const char* name) {
  const size_t n = DirectoryLength(name, "\\/");
  char folder[kScriptFolderSize];
  if (n == 0 || n >= sizeof(folder)) return;
  memcpy(folder, name, n);
  // Without its separator, unless that is all of it ("/", "C:\\").
  folder[n > 1 && name[n - 2] != ':' ? n - 1 : n] = 0;
  if (IsCurrentDir(folder)) return;
  char command[kScriptCommandSize] = "smidquib";
  for (int i = 0; i < options->folder_count; ++i) {
    AppendArgument(command, sizeof(command), "-C");
    AppendArgument(command, sizeof(command), options->folders[i]);
  }
  AppendArgument(command, sizeof(command), "-C");
  AppendArgument(command, sizeof(command), folder);
  AppendArgument(command, sizeof(command), name + n);
  // A command cut by its buffer would be wrong.
  if (strlen(command) + 1 < sizeof(command)) NoteScriptElsewhere(folder, command);
}

// Bytes of records after which the system is asked to start writing the
// new file out, while the rest is still written.
const int64_t kWriteOutStep = 4 << 20;

// A QUIBfile on its way out while the last files of its script are
// compressed.
struct OutputRun {
  const MakerDisk* disk;
  const MakerSettings* settings;
  FileTable* table;
  int written;  // the package is in `output`, not yet closed
  OutputFile output;
  int write_error;  // the errno value of the first failed write, or 0
  long size;        // the bytes written
};

// The end of the script for MakeQuibfile: opens the output and writes the
// package, each file's record as soon as the file has entered, so that the
// package goes out while the last files are compressed. The header counts
// the files in flight: should one of them fail, the run ends and the new
// file is removed. A device, which takes the bytes as they come, and an
// output that is refused are left until every file is in and the
// statistics are out, as before any file is written.
static int WriteAtScriptEnd(void* context, CompressQueue* queue) {
  OutputRun* run = static_cast<OutputRun*>(context);
  const char* path = run->settings->out_file;
  int is_device = 0;
  if (run->disk->probe(run->disk->context, path, &is_device) != 0 || is_device ||
      OpenOutput(run->disk, path, &run->output) != 0) {
    return DrainCompressQueue(queue);
  }
  FILE* out = run->output.stream;
  const int32_t count = FilesOnceDrained(queue);
  int error = 0;
  int failed = WritePackageStart(out, run->settings, count, &error);
  int64_t unstarted = 0;  // bytes written since the system was last asked to write out
  for (int32_t i = 0; i < count; ++i) {
    if (i >= run->table->count && EnterNextFile(queue) != 0) {
      // Its messages are out; what was written goes.
      FinishOutput(run->disk, &run->output, path, EIO);
      return 1;
    }
    unstarted += run->table->entries[i].compressed_size;
    failed |= WritePackageEntry(out, &run->table->entries[i], &error);
    if (unstarted >= kWriteOutStep) {
      StartWritingOut(out);
      unstarted = 0;
    }
  }
  failed |= WritePackageEnd(out, run->settings, &error);
  run->write_error = failed ? WriteFailureReason(out, error) : 0;
  run->size = ftell(out);
  run->written = 1;
  return 0;
}

// Turns the QUIBscript `name` into the QUIBfile it names. Returns the exit
// code.
static int MakeQuibfile(const MakerOptions* options, const char* name) {
  if (CheckPackageCodePage() != 0) return 1;
  const MakerDisk* disk = SystemDisk();
  FILE* script = OpenScriptOrFallback(disk, name);
  if (script == nullptr) return 1;
  NoteWhereTheScriptLies(options, name);

  // What the script sets and the files it adds: one run a process, so
  // these live as long as it does.
  static MakerSettings settings;
  static FileTable table;
  InitMakerSettings(&settings);
  static OutputRun run;
  run.disk = disk;
  run.settings = &settings;
  run.table = &table;
  run.written = 0;
  CompressOptions compress;
  DefaultCompressOptions(&compress);
  if (ReadScriptThen(disk, script, &settings, &table, &compress, WriteAtScriptEnd, &run) != 0) {
    printf("Aborting QUIB creation process\n");
    fclose(script);
    return 1;
  }
  fclose(script);

  printf(
      "\n\nQUIB Statistics\n---------------------\nOutput File: \"%s\"\nName: \"%s\"\n"
      "Text: \"%s\"\nNumber of files: %d\nCompressed size: %d bytes\n"
      "Uncompressed size: %d bytes\n",
      settings.out_file, settings.name, settings.text, table.count, table.total_compressed,
      table.total_uncompressed);

  OutputFile* output = &run.output;
  if (!run.written) {
    const int refused = OpenOutput(disk, settings.out_file, output);
    if (refused != 0) {
      errno = refused;
      PrintError("Can't open output file");
      ExplainName("Tried the output file", settings.out_file, ": %s\n", strerror(refused));
      return 1;
    }
    run.write_error = WritePackage(output->stream, &settings, &table) != 0
                          ? WriteFailureReason(output->stream, errno)
                          : 0;
    run.size = ftell(output->stream);
  }
  const int error = FinishOutput(disk, output, settings.out_file, run.write_error);
  if (error != 0) {
    printf("Aborting QUIB creation process\n");
    const char* what = output->replace_failed ? "Could not replace the output file"
                                              : "Could not write the output file";
    ExplainName(what, settings.out_file,
                output->is_device ? ": %s\n" : ": %s; it is left as it was\n", strerror(error));
    return 1;
  }
  printf("\nQUIBfile is %d bytes!\n", (int)run.size);
  printf("\nmakeQUIB succeeded\n");
  return 0;
}

// Prints on standard error, behind the banner, what is wrong with the
// command line `options`, and the usage. Returns the exit code.
static int ShowUsage(const MakerOptions* options) {
  if (options->mistake == kUsageUnknownOption) {
    Explain("Unknown option \"%s\"\n", options->unknown);
  } else if (options->mistake == kUsageFolderMissing) {
    Explain("-C needs the folder to run in after it\n");
  } else if (options->mistake == kUsageTooManyFolders) {
    Explain("At most %d -C options are taken\n", kMaxFolderChanges);
  }
  Explain("%s", UsageOf(options->usage_of));
  Explain("smidquib --help lists every option\n");
  return 1;
}

// Changes to the folders of the -C options of `options`, one after the
// other. Returns 0, or 1 after saying which one could not be changed to.
static int ChangeFolders(const MakerOptions* options) {
  for (int i = 0; i < options->folder_count; ++i) {
    const char* folder = options->folders[i];
    const int error = ChangeCurrentDir(folder);
    if (error != 0) {
      errno = error;
      PrintError("Can't change to folder");
      ExplainName("Tried the folder", folder, ": %s\n", strerror(error));
      return 1;
    }
  }
  return 0;
}

int RunMaker(int argc, char** argv) {
  MakerOptions options;
  ParseMakerOptions(argc, argv, &options);
  // A listing for programs is JSON alone.
  const bool json_listing = options.action == kActionList && options.json;
  if (!json_listing) printf("%s", kBanner);
  if (options.action == kActionUsage) return ShowUsage(&options);
  if (ChangeFolders(&options) != 0) return 1;
  switch (options.action) {
    case kActionVersion:
      return 0;
    case kActionHelp:
      printf("%s", kHelp);
      return 0;
    case kActionList:
      return ListQuibfile(options.file, options.json);
    case kActionVerify:
      return VerifyQuibfile(options.file);
    case kActionExtract:
      return ExtractQuibfile(options.file, options.dir, options.force);
    default:
      return MakeQuibfile(&options, options.file);
  }
}

}  // namespace quib
