// Places every packaged file at its target path: the file inflated in one
// call, then its directories, then a new file written in one write.
#ifndef QUIB_STUB_FILE_PLACEMENT_H_
#define QUIB_STUB_FILE_PLACEMENT_H_

#include <windows.h>
#include <stdint.h>

#include "stub/package.h"

namespace quib {

// Capacity of a composed target path.
const size_t kTargetPathSize = 1024;

// Places the files of g_package in package order under `install_dir`
// (ending with a backslash), showing each target path in the status line of
// `window` (control IDC_STATUS) and advancing its progress bar
// (IDC_PROGRESS); `window` may be null. Logs each file placed, skipped or
// failed. Returns after the last file, or ends the run (EndRun) on abort,
// lack of memory or a damaged stream, and at the first file that cannot be
// placed when the run is unattended.
void PlaceFiles(HWND window, const char* install_dir);

// Writes `entry` at `target`, in place of any file there, creating its
// directories first unless they are `last_dir` (260 bytes, empty or the
// directory that the previous file of the run was placed in, which
// exists). The entry is inflated before the target is touched, and a file
// at the target is replaced only by a complete new one. When the file
// cannot be placed, asks to abort (the run ends with 1603), retry
// (directories and file again) or ignore (the file is left out, any old one
// kept); unattended, the run ends with 1603 at once. Leaves in `last_dir`
// the directory of `target` when the file is placed, else empties it.
void PlaceFile(const PackageEntry* entry, const char* target, char* last_dir);

// Inflates `compressed_size` bytes at `data` into a new GlobalAlloc block
// of `uncompressed_size` bytes (at least one) and returns it, with the
// count of inflated bytes in `*length`; the caller frees it. Ends the run
// with a message (none when unattended) when the block cannot be allocated
// (exit code 8) or the stream does not inflate (1620).
unsigned char* InflateFile(const unsigned char* data, uint32_t compressed_size,
                           uint32_t uncompressed_size, uint32_t* length);

// Creates the directory `path` and each missing parent, outermost first.
// Never creates a drive root, nor the server or share of a network path; a
// path longer than 259 characters is cut. Returns 0 when `path` was made or
// was there, else the Windows error of the outermost directory that could
// not be made (so that a missing parent gives its own reason, not the
// missing path below it).
uint32_t CreateDirectories(const char* path);

}  // namespace quib

#endif  // QUIB_STUB_FILE_PLACEMENT_H_
