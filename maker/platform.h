// Where the maker touches the file system: the system's disk for making a
// QUIBfile (disk.h), and reading a QUIBfile back and extracting it. The
// Windows build uses the C library and Win32 directly; the POSIX build
// reproduces what a script relies on from them, so that both makers read
// the same script and files into the same QUIBfile. The threads are in
// threads.h.
#ifndef QUIB_MAKER_PLATFORM_H_
#define QUIB_MAKER_PLATFORM_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "format/quib_format.h"
#include "maker/disk.h"

namespace quib {

// The system's own disk, for making a QUIBfile (disk.h): Win32 on Windows;
// on POSIX, Windows's names mapped onto the real file system. Its context
// is null.
const MakerDisk* SystemDisk();

// Opens a QUIBfile to read back, in binary mode, by its name as the
// command line gives it, as SystemDisk opens a QUIBscript. Returns null
// with errno set when it cannot be opened (a directory cannot).
FILE* OpenQuibfile(const char* name);

// Puts the size in bytes of the open file `file` into `*size`. Returns 0,
// or 1 when the system cannot tell it.
int OpenFileSize(FILE* file, uint64_t* size);

// Asks the system to start writing out to the disk what has reached the
// file beneath `stream` so far, and returns without waiting for it: on
// Linux ext4 writes a new file's data out when a rename puts the file in
// the place of another, so that data started early leaves less for the
// rename to do. Where the system needs no such hint, does nothing.
void StartWritingOut(FILE* stream);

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
const size_t kExtractRootSize = kSystemPathSize;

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

}  // namespace quib

#endif  // QUIB_MAKER_PLATFORM_H_
