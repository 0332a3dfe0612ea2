#include "stub/uninstall.h"

#include <windows.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/command_line.h"
#include "stub/elevation.h"
#include "stub/end_run.h"
#include "stub/exit_codes.h"
#include "stub/file_placement.h"
#include "stub/install_log.h"
#include "stub/last_error.h"
#include "stub/package.h"
#include "stub/package_loader.h"
#include "stub/uninstall_entry.h"

namespace quib {

namespace {

// ERROR_REPARSE_POINT_ENCOUNTERED, which the headers may lack: the reason
// logged for a path that leads through a link.
const DWORD kThroughLink = 4395;

// 1 when a directory on the way to `path` (a full path), or the directory
// `path` itself when it ends with a backslash, is a link or a junction:
// removing there would remove what another folder holds. Each directory is
// looked at without its backslash, which would lead through the link to
// the folder behind it. `path` is changed while it is looked at, and
// restored.
int LeadsThroughLink(char* path) {
  for (char* p = path + 1; *p != 0; ++p) {
    // Past the drive ("C:"), which would name its current directory.
    if (*p != '\\' || p[-1] == ':') continue;
    *p = 0;
    const DWORD attributes = GetFileAttributesA(path);
    *p = '\\';
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return 1;
    }
  }
  return 0;
}

// Removes the record's paths from the last to the first: its files when
// `directories` is 0, else its directories (their paths end with a
// backslash). A directory comes before what was created in it, so it
// comes after it here.
void RemovePaths(int directories) {
  for (int32_t i = g_package.file_count; i-- > 0;) {
    char* const path = g_package.entries[i].name;
    const size_t n = BoundedLength(path, kPathFieldSize);
    if (n == 0 || (path[n - 1] == '\\') != directories) continue;
    if (LeadsThroughLink(path)) {
      LogLine("Left: ", path, kThroughLink);
      continue;
    }
    for (;;) {
      const DWORD error =
          (directories ? RemoveDirectoryA(path) : DeleteFileA(path)) ? 0 : LastError();
      // One that is not there any more is as good as removed.
      if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        LogLine("Removed: ", path, 0);
        break;
      }
      // A directory that holds what the user put there, or that a program
      // uses, stays.
      if (directories) {
        LogLine("Left: ", path, error);
        break;
      }
      if (!AskAbortRetryIgnore(path, error)) break;
    }
  }
}

// 1 when the entry's copy of the record is this file's record, byte for
// byte, to its end.
int EntryVouches(HKEY key) {
  uint32_t size = 0;
  unsigned char* const copy = ReadEntryRecord(key, &size);
  if (copy == nullptr) return 0;
  unsigned char* const own = copy + size;
  if (ReadOwnFile(kPackageOffset, own, size + 1) != size) return 0;
  for (uint32_t i = 0; i < size; ++i) {
    if (copy[i] != own[i]) return 0;
  }
  return 1;
}

}  // namespace

// Out of line: inlined into start-up, which calls it once, it makes the
// stub larger.
[[gnu::noinline]] void RunUninstall() {
  g_removing = 1;
  const char* const dir = g_package.default_dir;
  // Static, as the run removes once: each use is then an address in the
  // instruction, shorter than one relative to the stack.
  static char question[kLogLineSize];
  size_t len =
      AppendTexts(question, sizeof(question), 0, "Remove ", g_package.name, " from ", dir, nullptr);
  // The directory as users write it, without its backslash.
  if (question[len - 1] == '\\') --len;
  question[len] = 0;
  AppendText(question, sizeof(question), &len, "?");
  if (!g_options.elevated &&
      ShowMessage(nullptr, question, g_package.name, MB_YESNO | MB_ICONQUESTION) == IDNO) {
    EndRun(kExitCancelled);
  }
  EnsureInstallRights(nullptr, dir);
  UninstallEntry entry;
  if (OpenEntry(&entry, dir) != 0 || !EntryVouches(entry.key)) {
    // An entry that opening it made goes again.
    if (entry.disposition == REG_CREATED_NEW_KEY) RegDeleteKeyA(entry.root, entry.key_path);
    return;
  }
  RemovePaths(0);
  // An entry that stays keeps its uninstaller too, for a run that can
  // remove it; the files are gone, and that run finds them so. A key goes
  // once no handle to it is open: this run's first.
  RegCloseKey(entry.key);
  const DWORD error = (DWORD)RegDeleteKeyA(entry.root, entry.key_path);
  if (error != 0) {
    LogLine("Failed: ", entry.key_path + kEntryNameAt, error);
    EndRun(kExitFailed);
  }
  // This uninstaller, running, cannot be deleted, but it can be moved: into
  // the temporary directory, out of the way of its directory's removal,
  // and deleted from there when Windows next starts (where the system lets
  // this account ask for that). Where it cannot be moved, it is left to
  // that delete where it is.
  char temp[MAX_PATH];
  char moved[MAX_PATH];
  const char* left = entry.uninstaller;
  if (GetTempPathA(sizeof(temp), temp) - 1 < sizeof(temp) - 1 &&
      GetTempFileNameA(temp, "qb", 0, moved)) {
    if (MoveFileExA(entry.uninstaller, moved, MOVEFILE_REPLACE_EXISTING)) {
      left = moved;
    } else {
      DeleteFileA(moved);
    }
  }
  const DWORD kept = MoveFileExA(left, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? 0 : LastError();
  LogLine(kept == 0 ? "Deleted at restart: " : "Left: ", left, kept);
  RemovePaths(1);
  EndRun(kExitInstalled);
}

}  // namespace quib
