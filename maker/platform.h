// The few places where the maker touches the operating system. The Windows
// build uses the C library and Win32 directly; the POSIX build reproduces
// what a script relies on from them, so that both makers read the same
// script and files into the same QUIBfile.
#ifndef QUIB_MAKER_PLATFORM_H_
#define QUIB_MAKER_PLATFORM_H_

#include <stdio.h>

#include "format/quib_format.h"

namespace quib {

// Opens a QUIBscript for reading, in binary mode: the script reader finds
// its line ends itself, so that every line end reads alike on both makers.
// Returns null with errno set when it cannot be opened (a directory cannot).
FILE* OpenScript(const char* name);

// Opens a file to add, in binary mode. Returns null with errno set when it
// cannot be opened (a directory cannot).
FILE* OpenInputFile(const char* path);

// Creates or empties the QUIBfile, in binary mode. Returns null with errno
// set when it cannot be opened (a directory cannot).
FILE* OpenOutputFile(const char* path);

// One entry found by a file search.
struct FindData {
  char name[kPathFieldSize];  // the name as it is on disk, without directory
  int is_directory;
  // Neither a regular file nor a directory (a pipe, a socket, a device),
  // which only the POSIX file systems hold.
  int is_special;
};

// An open file search; opaque.
struct FindHandle;

// Starts a search for `pattern`, a name with the wildcards * and ?, behind
// an optional directory, as FindFirstFileA reads it (name_rules.h). Fills
// `data` with the first entry and returns the search, or returns null when
// nothing matches. Every search hands out its entries sorted by
// CompareFoundNames, whatever order the file system keeps.
FindHandle* FindFirst(const char* pattern, FindData* data);

// Fills `data` with the search's next entry. Returns 1, or 0 when there is
// none left.
int FindNext(FindHandle* search, FindData* data);

// Ends a search that FindFirst started.
void FindDone(FindHandle* search);

// Counts the processors that this process may run on (its affinity, as
// taskset or the Windows start command set it); at least 1.
int CountUsableCores();

// A thread that StartThread started; opaque.
struct Thread;

// Runs `run(arg)` on a new thread. Returns the thread, or null when none
// could be started.
Thread* StartThread(void (*run)(void* arg), void* arg);

// Waits until `thread` has returned from its function, then releases it.
void JoinThread(Thread* thread);

// A lock and one condition that threads wait for under it; opaque.
struct Monitor;

// Makes a monitor, unlocked. Returns null when it cannot be made.
Monitor* CreateMonitor();

// Releases a monitor that no thread holds or waits for.
void DestroyMonitor(Monitor* monitor);

// Takes the lock, waiting while another thread holds it.
void Lock(Monitor* monitor);

// Gives the lock back.
void Unlock(Monitor* monitor);

// With the lock held: gives it back, sleeps until a NotifyAll (or, rarely,
// for no reason), and takes it again. Callers test their condition anew.
void Wait(Monitor* monitor);

// Wakes every thread in Wait on `monitor`.
void NotifyAll(Monitor* monitor);

}  // namespace quib

#endif  // QUIB_MAKER_PLATFORM_H_
