#include "maker/driver.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "maker/explain.h"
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

static const char kUsage[] = "Usage: smidquib QUIBscript.qsc\n";

// What --help adds to the usage line.
static const char kHelp[] =
    "       smidquib --help | --version\n"
    "Reads the QUIBscript (given with or without its .qsc) and writes the QUIBfile that\n"
    "its OutFile line names (quib.exe when it names none). Names in the script are taken\n"
    "relative to the current directory. Exit code 0 when the QUIBfile was written, 1\n"
    "otherwise.\n";

// Opens the script as named, or else with ".qsc" appended. Reports the
// failure of the last attempt made, then each attempt with its reason.
static FILE* OpenScriptOrFallback(const char* name) {
  FILE* script = OpenScript(name);
  if (script != nullptr) return script;
  const int first_error = errno;
  char with_qsc[kPathFieldSize];
  // A name whose ".qsc" form does not fit gets no second attempt; the first
  // attempt's error is reported.
  const bool tries_qsc = strlen(name) + 4 <= sizeof(with_qsc) - 1;
  if (tries_qsc) {
    snprintf(with_qsc, sizeof(with_qsc), "%s.qsc", name);
    script = OpenScript(with_qsc);
  }
  if (script != nullptr) return script;
  const int last_error = errno;
  PrintError("Can't open QUIBscript");
  ExplainName("Tried the QUIBscript", name, ": %s\n", strerror(first_error));
  if (tries_qsc) ExplainName("Tried the QUIBscript", with_qsc, ": %s\n", strerror(last_error));
  return nullptr;
}

int RunMaker(int argc, char** argv) {
  printf("%s", kBanner);
  if (argc == 2 && strcmp(argv[1], "--version") == 0) return 0;
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    printf("%s%s", kUsage, kHelp);
    return 0;
  }
  if (argc != 2) {
    printf("%s", kUsage);
    return 1;
  }
  if (CheckPackageCodePage() != 0) return 1;
  FILE* script = OpenScriptOrFallback(argv[1]);
  if (script == nullptr) return 1;

  // What the script sets and the files it adds: one run a process, so
  // these live as long as it does.
  static MakerSettings settings;
  static FileTable table;
  InitMakerSettings(&settings);
  if (ReadScript(script, &settings, &table) != 0) {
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
  const int refused = OpenOutput(settings.out_file, &output);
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
  const int error = FinishOutput(&output, settings.out_file, write_error);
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

}  // namespace quib
