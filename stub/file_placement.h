// Places every packaged file at its target path: the file inflated in one
// call, then its directories, then a new file written in one write.
#ifndef QUIB_STUB_FILE_PLACEMENT_H_
#define QUIB_STUB_FILE_PLACEMENT_H_

#include <windows.h>
#include <stdint.h>

#include "stub/package.h"

namespace quib {

// Places the files of g_package in package order under `install_dir`
// (ending with a backslash), each at its target path (BuildTargetPath,
// stub/target_path.h), showing each target path in the status line of
// `window` (control IDC_STATUS) and advancing its progress bar
// (IDC_PROGRESS); `window` may be null. Logs each file placed, skipped or
// failed. Returns after the last file, or ends the run (EndRun) on abort,
// lack of memory or a damaged stream, and at the first file that cannot be
// placed when the run is unattended.
void PlaceFiles(HWND window, const char* install_dir);

// Writes `entry` at `target`, in place of any file there, creating its
// directories first unless they are `last_dir` (260 bytes, empty or the
// directory that the previous file of the run was placed in, which
// exists). The file's bytes are those that the package check kept, which
// are released, or else the entry is inflated before the target is
// touched; a file at the target is replaced only by a complete new one.
// When the file cannot be placed, asks to abort (the run ends with 1603),
// retry (directories and file again) or ignore (the file is left out, any
// old one kept); unattended, the run ends with 1603 at once. Leaves in
// `last_dir` the directory of `target` when the file is placed, else
// empties it.
void PlaceFile(PackageEntry* entry, const char* target, char* last_dir);

// Inflates the stream of `entry` into a new GlobalAlloc block of its
// uncompressed size (at least one byte) and returns it, with the count of
// inflated bytes in `*length` (which may be the entry's own size); the
// caller frees it. Ends the run with a message (none when unattended), and
// a log line that gives the entry's stored name, when the block cannot be
// allocated (exit code 8; Windows error 8 in the log) or the stream does
// not inflate (1620; Windows error 13, invalid data).
unsigned char* InflateFile(const PackageEntry* entry, uint32_t* length);

// Asks what to do about `target`, which could not be placed (or, in a
// removal, removed) for the Windows error `error`. Returns only for retry
// (1) or ignore (0); abort ends the run with 1603, and so does any failure
// when nobody is asked.
int AskAbortRetryIgnore(const char* target, DWORD error);

// Puts a file holding the `length` bytes at `bytes` at `target` (at most
// 259 characters), as PlaceFile places a file: its directories made, a
// file there replaced only by a complete new one, the file noted
// (NotePlaced). Returns 0, or the Windows error that kept it from being
// placed; a file there before then stays as it was.
DWORD PlaceBytes(const char* target, const unsigned char* bytes, uint32_t length);

// Creates the directory `path` and each missing parent, outermost first,
// noting each one it creates (NoteCreatedDirectory).
// Never creates a drive root, nor the server or share of a network path; a
// path longer than 259 characters is cut. Returns 0 when `path` was made or
// was there, else the Windows error of the outermost directory that could
// not be made (so that a missing parent gives its own reason, not the
// missing path below it).
uint32_t CreateDirectories(const char* path);

}  // namespace quib

#endif  // QUIB_STUB_FILE_PLACEMENT_H_
