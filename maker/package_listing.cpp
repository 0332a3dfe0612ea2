/*
 * Turns a parsed package into text on a stdio stream, either as lines for people or as one JSON
 * object. Both printers take the same path: settings, files, totals, then the commands, which
 * NextCommand cuts out of one separator-joined field. Stored texts go through PrintPackageText,
 * whose style argument picks the escaping and whose result counts unconverted bytes; the JSON
 * printer sums these, the line printer drops them. Nothing is kept between calls, and the package
 * is not changed.
 */
#include "maker/package_listing.h"

#include <inttypes.h>
#include <stdint.h>

#include "format/text_field.h"
#include "maker/package_text.h"

namespace quib {

// Start with `*at` = 0 and pass it back untouched; it is the whole state of the walk. In
// "||one|||two|" the first call gives start 2, length 3 and leaves `*at` at 5, on a separator that
// the next call skips to give start 8, length 3.
bool NextCommand(const char* commands, size_t* at, size_t* start, size_t* length) {
  const size_t end = BoundedLength(commands, kCommandListSize);
  size_t i = *at;
  while (i < end && commands[i] == kCommandSeparator) ++i;
  if (i >= end) {
    *at = end;
    // `*start` and `*length` are left as they were, and further calls return false again.
    return false;
  }
  *start = i;
  while (i < end && commands[i] != kCommandSeparator) ++i;
  *length = i - *start;
  *at = i;
  return true;
}

// The sums of the file sizes; 64 bits, as a package may declare up to
// 4 GiB for each file.
static void Totals(const PackageSettings* package, uint64_t* compressed, uint64_t* uncompressed) {
  *compressed = 0;
  *uncompressed = 0;
  // A negative count leaves both sums at 0, so callers need not clamp it first.
  for (int32_t i = 0; i < package->file_count; ++i) {
    *compressed += package->entries[i].compressed_size;
    *uncompressed += package->entries[i].uncompressed_size;
  }
}

// Writes `field` (of `size` bytes) in `style`, quoted.
static unsigned PrintQuoted(FILE* out, unsigned code_page, const char* field, size_t size,
                            int style) {
  fputc('"', out);
  // Just the enclosing quotes are written here; how quotes inside the text appear is up to the
  // style.
  const unsigned unconverted =
      PrintPackageText(out, code_page, field, BoundedLength(field, size), style);
  fputc('"', out);
  return unconverted;
}

void PrintPackageListing(FILE* out, const char* path, const PackageSettings* package,
                         unsigned code_page) {
  fprintf(out, "QUIBfile: \"%s\"\nCode page: %u\nName: ", path, code_page);
  PrintQuoted(out, code_page, package->name, kTextFieldSize, kTextPlain);
  fputs("\nText: ", out);
  PrintQuoted(out, code_page, package->text, kTextFieldSize, kTextPlain);
  fputs("\nDefaultDir: ", out);
  if (package->default_dir[0] != 0) {
    PrintQuoted(out, code_page, package->default_dir, kPathFieldSize, kTextPlain);
  } else {
    // Without quotes, so it differs from a directory that is named "none".
    fputs("none", out);
  }
  fprintf(out, "\nSilent: %s\n", package->silent != 0 ? "yes" : "no");
  // Clamped so that a negative count is printed as 0.
  const int32_t files = package->file_count > 0 ? package->file_count : 0;
  fprintf(out, "Number of files: %" PRId32 "\n", files);
  for (int32_t i = 0; i < files; ++i) {
    const PackageEntry* e = &package->entries[i];
    fprintf(out, "File %" PRId32 ": ", i + 1);
    PrintQuoted(out, code_page, e->name, kPathFieldSize, kTextPlain);
    fprintf(out, " (%" PRIu32 "/%" PRIu32 " bytes)\n", e->compressed_size, e->uncompressed_size);
  }
  uint64_t compressed, uncompressed;
  Totals(package, &compressed, &uncompressed);
  fprintf(out, "Compressed size: %" PRIu64 " bytes\nUncompressed size: %" PRIu64 " bytes\n",
          compressed, uncompressed);
  // The count is printed ahead of the commands, so the list is walked twice.
  size_t at = 0, start, length;
  unsigned commands = 0;
  while (NextCommand(package->commands, &at, &start, &length)) ++commands;
  fprintf(out, "Number of commands: %u\n", commands);
  // The first walk left the position at the end; without this reset the second would find nothing.
  at = 0;
  for (unsigned n = 1; NextCommand(package->commands, &at, &start, &length); ++n) {
    fprintf(out, "Command %u: \"", n);
    // A command is a slice of the field with no zero behind it, so its length is passed along.
    PrintPackageText(out, code_page, package->commands + start, length, kTextPlain);
    fputs("\"\n", out);
  }
}

void PrintPackageJson(FILE* out, const PackageSettings* package, unsigned code_page) {
  unsigned unconverted = 0;
  fprintf(out, "{\n  \"code_page\": %u,\n  \"name\": ", code_page);
  unconverted += PrintQuoted(out, code_page, package->name, kTextFieldSize, kTextJson);
  fputs(",\n  \"text\": ", out);
  unconverted += PrintQuoted(out, code_page, package->text, kTextFieldSize, kTextJson);
  fputs(",\n  \"default_dir\": ", out);
  if (package->default_dir[0] != 0) {
    unconverted += PrintQuoted(out, code_page, package->default_dir, kPathFieldSize, kTextJson);
  } else {
    fputs("null", out);
  }
  fprintf(out, ",\n  \"silent\": %s,\n  \"files\": [", package->silent != 0 ? "true" : "false");
  const int32_t files = package->file_count > 0 ? package->file_count : 0;
  for (int32_t i = 0; i < files; ++i) {
    const PackageEntry* e = &package->entries[i];
    // The comma goes before each element but the first, as JSON allows none after the last.
    fputs(i == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ", out);
    unconverted += PrintQuoted(out, code_page, e->name, kPathFieldSize, kTextJson);
    fprintf(out, ", \"compressed_size\": %" PRIu32 ", \"uncompressed_size\": %" PRIu32 "}",
            e->compressed_size, e->uncompressed_size);
  }
  uint64_t compressed, uncompressed;
  Totals(package, &compressed, &uncompressed);
  // An empty list closes at once as "[]"; otherwise the bracket gets its own line.
  fprintf(out,
          "%s],\n  \"compressed_size\": %" PRIu64 ",\n  \"uncompressed_size\": %" PRIu64
          ",\n  \"commands\": [",
          files > 0 ? "\n  " : "", compressed, uncompressed);
  size_t at = 0, start, length;
  bool any = false;
  while (NextCommand(package->commands, &at, &start, &length)) {
    fputs(any ? ",\n    \"" : "\n    \"", out);
    unconverted += PrintPackageText(out, code_page, package->commands + start, length, kTextJson);
    fputc('"', out);
    any = true;
  }
  // The count comes last because it is known only once every text has been written.
  fprintf(out, "%s],\n  \"unconverted_bytes\": %u\n}\n", any ? "\n  " : "", unconverted);
}

}  // namespace quib
