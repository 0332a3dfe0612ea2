// The few places where the maker touches the file system: opening the
// script and the files to add, writing the QUIBfile, searching for files.
// The Windows build uses the C library and Win32 directly; the POSIX build
// reproduces what a script relies on from them, so that both makers read
// the same script and files into the same QUIBfile. The threads are in
// threads.h.
#ifndef QUIB_MAKER_PLATFORM_H_
#define QUIB_MAKER_PLATFORM_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "format/quib_format.h"
#include "maker/text_encoding.h"

namespace quib {

// Opens a QUIBscript for reading, in binary mode: the script reader finds
// its line ends itself, so that every line end reads alike on both makers.
// Returns null with errno set when it cannot be opened (a directory cannot).
FILE* OpenScript(const char* name);

// Opens a QUIBfile to read back, in binary mode, by its name as the
// command line gives it, as OpenScript does. Returns null with errno set
// when it cannot be opened (a directory cannot).
FILE* OpenQuibfile(const char* name);

// Puts the size in bytes of the open file `file` into `*size`. Returns 0,
// or 1 when the system cannot tell it.
int OpenFileSize(FILE* file, uint64_t* size);

// Opens a file to add, in binary mode, by its name in the package code
// page. Returns null with errno set when it cannot be opened (a directory
// cannot).
FILE* OpenInputFile(const char* path);

// Creates or empties the QUIBfile, in binary mode. Returns null with errno
// set when it cannot be opened (a directory cannot).
FILE* OpenOutputFile(const char* path);

// Room for a found name in UTF-8: a Windows name of 259 UTF-16 units takes
// up to three bytes for each.
const size_t kFoundNameSize = 3 * kPathFieldSize;

// Tells whether a QUIBfile may go to `path`, before anything is written:
// returns 0, or the errno value with which OpenOutputFile would refuse it
// (EACCES for a directory or a write-protected file, EINVAL for a name
// that Windows forbids). A missing file may go there. Sets `*is_device`
// when `path` names a device, such as the null device, which takes the
// bytes as they are written and cannot be replaced.
int ProbeOutputFile(const char* path, int* is_device);

// Creates a new, empty file beside the file at `path`, in binary mode, on
// the same volume, so that ReplaceOutputFile can move it over `path` in
// one step. Its name goes into `temp` (capacity `cap`), in the terms that
// ReplaceOutputFile and remove() take. Returns null with errno set when no
// file can be created there.
FILE* CreateOutputTemp(const char* path, char* temp, size_t cap);

// Moves the closed file `temp` from CreateOutputTemp over `path` in one
// step: `path` then holds the new file whole, or, on failure, what it held
// before. On POSIX the replaced file's permission bits pass to the new one,
// and a symbolic link stays and leads to the new file. Returns 0, or an
// errno value.
int ReplaceOutputFile(const char* temp, const char* path);

// The errno value that tells why a write to `stream` failed, given the one
// that the stream functions left (`reported`). Where they can lose it (for
// a full disk, Wine's C library leaves EINVAL), one byte is written to the
// file directly, and its failure tells the reason; the stream is given up
// afterwards.
int WriteFailureReason(FILE* stream, int reported);

// Copies the current directory into `dir` (capacity `cap`), in the system's
// own terms, or "?" when it cannot be told; for messages.
void GetCurrentDir(char* dir, size_t cap);

// Makes the folder `dir`, named on the command line in the system's own
// terms, the current directory, as chdir does; on POSIX a folder that is
// not there as named is looked for as Windows would find it (backslashes,
// letter case). Returns 0, or the errno value of the failure: ENOENT for
// a folder that is not there, ENOTDIR for a file.
int ChangeCurrentDir(const char* dir);

// Whether the folder `dir`, named as for ChangeCurrentDir, is the current
// directory.
bool IsCurrentDir(const char* dir);

// Room for the path of an extraction's folder in the system's terms.
const size_t kExtractRootSize = 4096;

// The folder that an extraction writes below, as the system names it.
struct ExtractRoot {
  char path[kExtractRootSize];
};

// Creates the folder `dir`, named as the command line names it, and each
// missing folder above it, and fills `root` with it; an existing folder is
// taken as it is. Returns 0, or the errno value of the failure (ENOTDIR
// when `dir` is something else than a folder).
int OpenExtractRoot(const char* dir, ExtractRoot* root);

// Creates the file at `path` below `root` (UTF-8, "/" between its names,
// from ExtractPath, extract_paths.h) for binary writing, and each missing
// folder on its way. Each name matches an entry that exists in any case
// of its letters, as on Windows. Nothing outside `root` is reached: a name
// on the way that exists as anything but a folder, a link to one too, is
// refused with ENOTDIR. An existing file is refused with EEXIST unless
// `replace`, when it is emptied; a folder there with EACCES; a link or
// anything else that is not a regular file with EINVAL. Returns the
// stream, or null with errno set.
FILE* CreateExtractFile(const ExtractRoot* root, const char* path, int replace);

// Removes the file at `path` below `root`, which CreateExtractFile made.
void RemoveExtractFile(const ExtractRoot* root, const char* path);

// One entry found by a file search.
struct FindData {
  // The name without directory, in the package code page: what the package
  // stores and what opens the file. When `refusal` is set, the found name
  // instead, as far as it fits.
  char name[kPathFieldSize];
  char found[kFoundNameSize];  // the name as the file system gave it, in UTF-8
  TextRefusal refusal;         // why `name` is no code-page name, or kTextConverted
  int is_directory;
  // Neither a regular file nor a directory (a pipe, a socket, a device),
  // which only the POSIX file systems hold.
  int is_special;
  // The entry is a link: a symbolic link, or on Windows a junction too.
  // Opening it opens what it leads to; for a directory, `is_directory`
  // tells what it leads to.
  int is_link;
};

// An open file search; opaque. FindNext and FindDone (search_list.h) hand
// out its other entries and end it.
struct FindHandle;

// Starts a search for `pattern`, a name with the wildcards * and ?, behind
// an optional directory, in the package code page, as FindFirstFileA reads
// it (name_rules.h). Wildcards match characters, not bytes. Fills
// `data` with the first entry and returns the search, or returns null when
// nothing matches. Every search hands out its entries sorted by
// CompareFoundNames, whatever order the file system keeps.
FindHandle* FindFirst(const char* pattern, FindData* data);

}  // namespace quib

#endif  // QUIB_MAKER_PLATFORM_H_
