// What an install run created, noted while its files are placed, and what
// the run leaves for its removal: the uninstaller beside the installed
// files and the uninstall entry (uninstall_entry.h).
#ifndef QUIB_STUB_INSTALL_RECORD_H_
#define QUIB_STUB_INSTALL_RECORD_H_

#include <stdint.h>

namespace quib {

// Notes a file of `length` bytes placed at `target` (at most 259
// characters), which the run created when `created` is not 0 and replaced
// otherwise. Only created files go into the record: one replaced was
// there before, the user's or the host's.
void NotePlaced(const char* target, uint32_t length, int created);

// Notes the directory `path` (without a backslash at its end, at most 258
// characters), which the run has just created.
void NoteCreatedDirectory(const char* path);

// After a run that placed at least one file, before its commands: writes
// the uninstaller into `install_dir` (ending with a backslash), the stub's
// own image with a record of what this run created behind what earlier
// installs of the same Name created (the copy that the entry keeps), and
// then the entry. Logs the uninstaller, or why there is none; a failure
// here leaves the install as it is.
void RegisterInstall(const char* install_dir);

}  // namespace quib

#endif  // QUIB_STUB_INSTALL_RECORD_H_
