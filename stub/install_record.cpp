#include "stub/install_record.h"

#include <windows.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "format/uninstall_record.h"
#include "stub/file_placement.h"
#include "stub/install_log.h"
#include "stub/package.h"
#include "stub/package_loader.h"
#include "stub/uninstall_entry.h"

namespace quib {

namespace {

// Room for the file records of the paths that one run creates: 4 MiB of
// zero-filled memory, which takes pages only as it fills, for some 40,000
// paths of the usual lengths.
const uint32_t kNotesSize = 4u << 20;

// What this run placed and created.
struct RunNotes {
  unsigned char paths[kNotesSize];  // the created paths' file records
  uint32_t length;                  // bytes of `paths` in use
  uint32_t count;                   // paths in `paths`
  uint32_t placed;                  // files placed, created or replaced
  uint32_t kib;                     // their sizes in KiB, each rounded up
  uint32_t lost;                    // 1 once a path did not fit
};
RunNotes g_notes;

// Adds the file record of `path`, a directory when `directory` is 1, to
// the notes; one that does not fit any more makes them lost.
void NotePath(const char* path, uint32_t directory) {
  if (g_notes.length + kRecordPathRoom > kNotesSize) {
    g_notes.lost = 1;
    return;
  }
  g_notes.length += WriteRecordPath(g_notes.paths + g_notes.length, path, directory);
  ++g_notes.count;
}

}  // namespace

void NotePlaced(const char* target, uint32_t length, int created) {
  ++g_notes.placed;
  g_notes.kib += (length + 1023) >> 10;
  if (created) NotePath(target, 0);
}

void NoteCreatedDirectory(const char* path) {
  NotePath(path, 1);
}

void RegisterInstall(const char* install_dir) {
  if (g_notes.placed == 0) return;
  // Static, as an install registers once: each use of its fields is then
  // an address in the instruction, shorter than one relative to the stack.
  static UninstallEntry entry;
  const char* const path = entry.uninstaller;
  DWORD error = OpenEntry(&entry, install_dir);
  if (error == 0) {
    // What earlier installs of this Name created: the entry's copy of
    // their record, which is what their uninstaller would remove.
    uint32_t size = 0;
    uint32_t earlier = 0;
    const unsigned char* const before = ReadEntryRecord(entry.key, &size);
    const uint32_t paths = RecordPaths(before, size, &earlier);
    const uint32_t record = kRecordHeadSize + paths + g_notes.length + kRecordTailSize;
    unsigned char* const file =
        static_cast<unsigned char*>(GlobalAlloc(GPTR, kPackageOffset + record));
    error = ERROR_NOT_ENOUGH_MEMORY;
    if (file != nullptr && !g_notes.lost && ReadOwnImage(file)) {
      const char* const display = *g_package.name != 0 ? g_package.name : kUnnamedPackage;
      unsigned char* const out = file + kPackageOffset;
      WriteRecordHead(out, install_dir, display, earlier + g_notes.count);
      if (paths != 0) CopyBytes(out + kRecordHeadSize, before + kRecordHeadSize, paths);
      CopyBytes(out + kRecordHeadSize + paths, g_notes.paths, g_notes.length);
      WriteRecordTail(out + record - kRecordTailSize);
      error = PlaceBytes(path, file, kPackageOffset + record);
      if (error == 0) {
        error = WriteEntryValues(entry.key, display, install_dir, path, g_notes.kib, out, record);
      }
    }
    RegCloseKey(entry.key);
  }
  LogLine(error == 0 ? "Uninstaller: " : "Error: ", path, error);
}

}  // namespace quib
