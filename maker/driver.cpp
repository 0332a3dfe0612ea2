#include "maker/driver.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "maker/explain.h"
#include "maker/inspect.h"
#include "maker/maker_options.h"
#include "maker/maker_settings.h"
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
    "relative to the current directory.\n"
    "\n"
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
    "\n"
    "Texts of a QUIBfile are printed in UTF-8, read in the package code page: the\n"
    "system's ANSI code page on Windows; on Linux QUIB_CODEPAGE, or else the locale.\n"
    "Exit code 0 when the QUIBfile was written, or is whole, listed or extracted; 1\n"
    "otherwise.\n";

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

// Turns the QUIBscript `name` into the QUIBfile it names. Returns the exit
// code.
static int MakeQuibfile(const char* name) {
  if (CheckPackageCodePage() != 0) return 1;
  const MakerDisk* disk = SystemDisk();
  FILE* script = OpenScriptOrFallback(disk, name);
  if (script == nullptr) return 1;

  // What the script sets and the files it adds: one run a process, so
  // these live as long as it does.
  static MakerSettings settings;
  static FileTable table;
  InitMakerSettings(&settings);
  if (ReadScript(disk, script, &settings, &table) != 0) {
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

  OutputFile output;
  const int refused = OpenOutput(disk, settings.out_file, &output);
  if (refused != 0) {
    errno = refused;
    PrintError("Can't open output file");
    ExplainName("Tried the output file", settings.out_file, ": %s\n", strerror(refused));
    return 1;
  }
  const int write_error = WritePackage(output.stream, &settings, &table) != 0
                              ? WriteFailureReason(output.stream, errno)
                              : 0;
  const long size = ftell(output.stream);
  const int error = FinishOutput(disk, &output, settings.out_file, write_error);
  if (error != 0) {
    printf("Aborting QUIB creation process\n");
    const char* what = output.replace_failed ? "Could not replace the output file"
                                             : "Could not write the output file";
    ExplainName(what, settings.out_file,
                output.is_device ? ": %s\n" : ": %s; it is left as it was\n", strerror(error));
    return 1;
  }
  printf("\nQUIBfile is %d bytes!\n", (int)size);
  printf("\nmakeQUIB succeeded\n");
  return 0;
}

int RunMaker(int argc, char** argv) {
  MakerOptions options;
  ParseMakerOptions(argc, argv, &options);
  // A listing for programs is JSON alone.
  const bool json_listing = options.action == kActionList && options.json;
  if (!json_listing) printf("%s", kBanner);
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
    case kActionUsage:
      printf("%s", UsageOf(options.usage_of));
      return 1;
    default:
      return MakeQuibfile(options.file);
  }
}

}  // namespace quib
