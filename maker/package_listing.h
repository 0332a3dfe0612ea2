// What --list prints: a package read back (quibfile_reader.h), its
// settings, its files and its commands, as lines for people or as one JSON
// object for programs. Texts are shown as PrintPackageText does
// (package_text.h), read in the package code page of the run.
#ifndef QUIB_MAKER_PACKAGE_LISTING_H_
#define QUIB_MAKER_PACKAGE_LISTING_H_

#include <stddef.h>
#include <stdio.h>

#include "format/package_parser.h"

namespace quib {

// Writes to `out` the listing of `package`, read from the QUIBfile `path`,
// with its texts read in code page `code_page`: one line for the file, the
// code page, Name, Text, DefaultDir and Silent each, the number of files,
// a line for each file with its stored name and its compressed and
// uncompressed sizes, the totals, the number of commands and a line for
// each command.
void PrintPackageListing(FILE* out, const char* path, const PackageSettings* package,
                         unsigned code_page);

// Writes to `out` the same as one JSON object (RFC 8259, UTF-8), ended by
// a line break: "code_page", "name", "text", "default_dir" (null when the
// package has none), "silent" (true or false), "files" (objects of "name",
// "compressed_size" and "uncompressed_size"), "compressed_size",
// "uncompressed_size", "commands" (texts) and "unconverted_bytes", the
// count of bytes in all those texts that are no character of the code page
// and are given as U+FFFD.
void PrintPackageJson(FILE* out, const PackageSettings* package, unsigned code_page);

// Finds the next command of the command list `commands` (zero-terminated
// within kCommandListSize bytes) from position `*at`: returns true with
// its first byte's position in `*start` and its length in `*length`, and
// moves `*at` past it; false when there is none. The pieces that the
// separators leave empty are no commands.
bool NextCommand(const char* commands, size_t* at, size_t* start, size_t* length);

}  // namespace quib

#endif  // QUIB_MAKER_PACKAGE_LISTING_H_
