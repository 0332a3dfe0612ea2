// The maker's file system as one seam: every file that making a QUIBfile
// opens, creates, replaces or searches for goes through a MakerDisk, which
// the caller passes in, as the package parser takes its reader. The system's
// own disk is SystemDisk (platform.h): Win32 on Windows, on POSIX a mapping
// of Windows's names onto the real file system; the tests pass a disk held
// in memory (tests/memory_disk.h) that keeps Windows's rules, so that the
// maker's logic runs without a disk and on either platform.
//
// Names are as a QUIBscript gives them, in the package code page, unless a
// function says otherwise; every function that fails sets errno, or
// returns the errno value.
#ifndef QUIB_MAKER_DISK_H_
#define QUIB_MAKER_DISK_H_

#include <stddef.h>
#include <stdio.h>

#include "format/quib_format.h"
#include "maker/text_encoding.h"

namespace quib {

// Room for a found name in UTF-8: a Windows name of kPathFieldSize - 1
// UTF-16 units takes up to three bytes for each.
const size_t kFoundNameSize = 3 * kPathFieldSize;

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

// An open file search: a list gathered whole and sorted (search_list.h).
struct FindHandle;

// Room for a path in the system's own terms, such as the folder that
// folder_beside gives: on POSIX the maker's current directory, in front of
// every relative name, may be long.
const size_t kSystemPathSize = 4096;

// How open_read takes the name it is given.
const int kSystemName = 0;    // in the system's own terms: the command line's
const int kCodePageName = 1;  // in the package code page: the script's, a search's

// The file system that the maker makes a QUIBfile on. `context` is passed
// unchanged to each function that takes one.
struct MakerDisk {
  void* context;

  // Opens the file at `path` for reading, in binary mode: a QUIBscript, its
  // name in `names` = kSystemName, or a file to add, kCodePageName. Returns
  // null with errno set when it cannot be opened: EACCES for a directory,
  // EINVAL for what is not a regular file (a device, a pipe), whose reading
  // could wait forever.
  FILE* (*open_read)(void* context, const char* path, int names);

  // Tells whether a QUIBfile may go to `path`, before anything is written:
  // returns 0, or the errno value with which open_write would refuse it
  // (EACCES for a directory or a write-protected file, EINVAL for a name
  // that Windows forbids). A missing file may go there. Sets `*is_device`
  // when `path` names a device, such as the null device, which takes the
  // bytes as they are written and cannot be replaced.
  int (*probe)(void* context, const char* path, int* is_device);

  // Creates or empties the file at `path` for binary writing; the maker
  // writes so only to a device. Returns null with errno set.
  FILE* (*open_write)(void* context, const char* path);

  // Puts into `folder` (capacity `cap`) the folder in which a new file
  // beside `path` goes, on the same volume, so that replace can move it
  // over `path` in one step; in the terms that create_new, replace and
  // remove take: empty for the current folder, else ending with its
  // separator. Returns 0, or the errno value.
  int (*folder_beside)(void* context, const char* path, char* folder, size_t cap);

  // Creates the file `name`, in the terms of folder_beside, for binary
  // writing, only when nothing of that name exists. Returns null with errno
  // set: EEXIST when something does.
  FILE* (*create_new)(void* context, const char* name);

  // Moves the closed file `temp` from create_new over `path` in one step:
  // `path` then holds the new file whole, or, on failure, what it held
  // before. On POSIX the replaced file's permission bits pass to the new
  // one, and a symbolic link stays and leads to the new file. Returns 0, or
  // an errno value.
  int (*replace)(void* context, const char* temp, const char* path);

  // Removes the file `temp` from create_new.
  void (*remove)(void* context, const char* temp);

  // Starts a search for `pattern`, a name with the wildcards * and ?,
  // behind an optional directory, as FindFirstFileA reads it
  // (name_rules.h). Wildcards match characters, not bytes. Fills `data`
  // with the first entry and returns the search, or returns null when
  // nothing matches. Every search hands out its entries sorted by
  // CompareFoundNames, whatever order the file system keeps.
  FindHandle* (*find_first)(void* context, const char* pattern, FindData* data);

  // Fills `data` with the search's next entry. Returns 1, or 0 when there
  // is none left.
  int (*find_next)(FindHandle* search, FindData* data);

  // Ends a search that find_first started.
  void (*find_done)(FindHandle* search);
};

// The number of the last name that TempFileName gives.
const unsigned kLastTempNumber = 0xFFFF;

// Writes into `temp` (capacity `cap`) the name of the temporary file
// numbered `number` (0 to kLastTempNumber) in `folder` (from
// folder_beside): the folder, then "~qb", the number in four hexadecimal
// digits and ".tmp". Returns false when the name does not fit.
bool TempFileName(const char* folder, unsigned number, char* temp, size_t cap);

// Creates a new, empty file beside the file at `path` on `disk`, under the
// first of the names of TempFileName that nothing holds yet (an earlier
// run may have left one behind, another run may hold one), so that
// disk->replace can move it over `path` in one step. Its name goes into
// `temp` (capacity `cap`). Returns null with errno set when no file can be
// created there.
FILE* CreateFileBeside(const MakerDisk* disk, const char* path, char* temp, size_t cap);

}  // namespace quib

#endif  // QUIB_MAKER_DISK_H_
