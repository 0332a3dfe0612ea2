// The maker's look inside a QUIBfile, without running it: --list,
// --verify and --extract. Each reads the package with the installer's own
// parser (quibfile_reader.h), shows its texts read in the package code
// page of the run, and ends with 0, or with 1 after naming what stopped
// it: a file that cannot be opened (on standard error, as the maker
// reports every file it cannot open), that is no QUIBfile of this maker,
// or that is cut or damaged.
#ifndef QUIB_MAKER_QUIBFILE_COMMANDS_H_
#define QUIB_MAKER_QUIBFILE_COMMANDS_H_

namespace quib {

// Prints the package's settings, files and commands of the QUIBfile
// `path` on standard output; as JSON when `json`, and then its failures
// on standard error, so that standard output holds JSON or nothing.
// Returns the exit code.
int ListQuibfile(const char* path, int json);

// Reads the QUIBfile `path` and inflates every file of it, as the
// installer would, and says on standard output whether it is whole or
// what is wrong with it first. Returns the exit code: 0 when it is whole.
int VerifyQuibfile(const char* path);

// Writes every file of the QUIBfile `path` below the folder `dir`, made
// when missing, at the path that ExtractPath (extract_paths.h) gives, once
// the whole package has been checked as VerifyQuibfile does: a damaged
// package writes nothing. A file that exists is replaced only when
// `replace`. Reports each file on standard output. Returns the exit code:
// 0 when every file was extracted, 1 when any was not.
int ExtractQuibfile(const char* path, const char* dir, int replace);

}  // namespace quib

#endif  // QUIB_MAKER_QUIBFILE_COMMANDS_H_
