#include "maker/driver.h"

#include <stdio.h>
#include <string.h>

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

// Opens the script as named, or else with ".qsc" appended. Reports the
// failure of the last attempt made.
static FILE* OpenScriptOrFallback(const char* name) {
  FILE* script = OpenScript(name);
  if (script != nullptr) return script;
  char fallback[kPathFieldSize];
  // A name whose ".qsc" form does not fit gets no second attempt; the first
  // attempt's error is reported.
  if (strlen(name) + 4 <= sizeof(fallback) - 1) {
    snprintf(fallback, sizeof(fallback), "%s.qsc", name);
    script = OpenScript(fallback);
  }
  if (script == nullptr) perror("Can't open QUIBscript");
  return script;
}

int RunMaker(int argc, char** argv) {
  printf("%s", kBanner);
  if (argc != 2) {
    printf("Usage: smidquib QUIBscript.qsc\n");
    return 1;
  }
  if (CheckPackageCodePage() != 0) return 1;
  FILE* script = OpenScriptOrFallback(argv[1]);
  if (script == nullptr) return 1;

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

  FILE* out = OpenOutputFile(settings.out_file);
  if (out == nullptr) {
    perror("Can't open output file");
    return 1;
  }
  if (WritePackage(out, &settings, &table) != 0) {
    printf("Aborting QUIB creation process\n");
    fclose(out);
    return 1;
  }
  const long size = ftell(out);
  // Closing is the last chance for the file system to refuse the data, so a
  // failure there is a failed build too.
  if (fclose(out) != 0) {
    printf("Aborting QUIB creation process\n");
    return 1;
  }
  printf("\nQUIBfile is %d bytes!\n", (int)size);
  printf("\nmakeQUIB succeeded\n");
  return 0;
}

}  // namespace quib
