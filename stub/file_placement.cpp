#include "stub/file_placement.h"

#include <commctrl.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/end_run.h"
#include "stub/exit_codes.h"
#include "stub/inflate.h"
#include "stub/install_log.h"
#include "stub/install_record.h"
#include "stub/last_error.h"
#include "stub/resources/resource.h"
#include "stub/target_path.h"
#include "stub/text_search.h"

namespace quib {

namespace {

// 1 when the zero-terminated texts `a` and `b` are equal.
int SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// The message for a file that cannot be placed, in two halves around its
// target path.
const char kCannotOpenBeforePath[] = "Couldn't open the file:\n\t\"";
const char kCannotOpenAfterPath[] =
    "\"\nfor writing. \n\nHit \"abort\" to cancel installation, \"retry\" to \ntry writing this "
    "file again, or \"ignore\" to skip this file.";

// Shows `message` as a fatal error, unless nobody is asked, logs the
// stored name `name` of the file it is about with the Windows error `error`
// as its reason, and ends the run with `exit_code`.
[[noreturn]] void EndWithError(const char* name, DWORD error, const char* message,
                               unsigned exit_code) {
  LogLine("Error: ", name, error);
  ShowMessage(nullptr, message, g_package.name, MB_ICONERROR);
  EndRun(exit_code);
}

}  // namespace

int AskAbortRetryIgnore(const char* target, DWORD error) {
  // Static, as nothing asks again before the answer comes (the dialog's
  // inputs are disabled while it installs): each use is then an address in
  // the instruction, shorter than one relative to the stack.
  static char message[kLogLineSize];
  size_t len = AppendTexts(message, sizeof(message), 0,
                           g_removing ? "Couldn't remove the file:\n\t\"" : kCannotOpenBeforePath,
                           target, g_removing ? "\"" : kCannotOpenAfterPath, "\n\n", nullptr);
  AppendReason(message, sizeof(message), &len, error);
  // Unattended, the answer is abort.
  const int answer = ShowMessage(nullptr, message, g_removing ? g_package.name : "Error Installing",
                                 MB_ABORTRETRYIGNORE | MB_ICONWARNING);
  if (answer == IDRETRY) return 1;
  if (answer != IDABORT) {
    LogLine(g_removing ? "Left: " : "Skipped: ", target, error);
    return 0;
  }
  LogLine("Failed: ", target, error);
  if (!g_removing) {
    ShowMessage(nullptr, "Installation aborted\n\n(Installation failed)", g_package.name,
                MB_ICONWARNING);
  }
  EndRun(kExitFailed);
}

uint32_t CreateDirectories(const char* path) {
  char dir[kPathFieldSize];
  SetField(dir, sizeof(dir), path);
  const int last = FindLastBackslash(dir);
  // The first position where a cut leaves a directory that may be created:
  // past "C:\x", or past "\\server\share\", or anywhere.
  int first = 0;
  if (dir[0] != 0 && dir[1] == ':') {
    first = 4;
  } else if (dir[0] == '\\' && dir[1] == '\\') {
    first = 2;
    for (int part = 0; part < 2; ++part) {
      while (dir[first] != 0 && dir[first] != '\\') ++first;
      if (dir[first] == '\\') ++first;
    }
  }
  uint32_t parent = 0;
  if (last >= first) {
    dir[last] = 0;
    parent = CreateDirectories(dir);
    dir[last] = '\\';
  }
  // A directory that exists is what was asked for. File placement does not
  // look at the result: a real problem shows when the file is opened.
  if (CreateDirectoryA(dir, nullptr)) {
    NoteCreatedDirectory(dir);
    return 0;
  }
  const uint32_t error = LastError();
  if (error == ERROR_ALREADY_EXISTS) return 0;
  return parent != 0 ? parent : error;
}

unsigned char* InflateFile(const PackageEntry* entry, uint32_t* length) {
  const uint32_t size = entry->uncompressed_size;
  // An empty file still gets a valid buffer of its own.
  unsigned char* out = static_cast<unsigned char*>(GlobalAlloc(GMEM_FIXED, size > 0 ? size : 1));
  if (out == nullptr) {
    EndWithError(entry->name, ERROR_NOT_ENOUGH_MEMORY, "Error allocating memory.", kExitNoMemory);
  }
  uint32_t inflated = size;
  if (InflateStream(out, &inflated, entry->compressed_data, entry->compressed_size) != kInflateOk) {
    GlobalFree(out);
    EndWithError(entry->name, ERROR_INVALID_DATA, "Installer Corrupted.", kExitDamaged);
  }
  *length = inflated;
  return out;
}

namespace {

// Opens `path` for writing through to the disk, creating it as `how` says.
HANDLE OpenForWriting(const char* path, DWORD how) {
  return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, how,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
}

// Writes the `length` bytes at `bytes` into the open `file` and closes it.
// Returns 0, or the Windows error of the write or the close; a write that
// comes short without one (a full disk) gives ERROR_DISK_FULL. The file is
// closed either way.
DWORD FillAndClose(HANDLE file, const unsigned char* bytes, uint32_t length) {
  DWORD written = 0;
  DWORD error = 0;
  if (!WriteFile(file, bytes, length, &written, nullptr)) {
    error = LastError();
  } else if (written != length) {
    error = ERROR_DISK_FULL;
  }
  if (!CloseHandle(file) && error == 0) error = LastError();
  return error;
}

// Makes the directories of `target` (at most 259 characters) unless they
// are `last_dir`, then puts a file holding the `length` bytes at `bytes` at
// `target`. Returns 0 when the file is placed, else the Windows error; a
// file that was there before stays as it was, and nothing else is left
// behind. Leaves in `last_dir` the directory of `target` when the file is
// placed, else empties it.
//
// A new target is created in its place (CREATE_NEW), which saves the look-up
// of a name that is not there. A target that exists is replaced only by a
// complete new file: the bytes go to a temporary file beside it, made under
// a name that no file there has (GetTempFileNameA creates it), which is then
// moved over the target in one step. Its directory entry goes with the move,
// so a file that is also linked elsewhere keeps its bytes there, and nothing
// of the old file's attributes passes to the new one.
DWORD WriteTarget(const char* target, const unsigned char* bytes, uint32_t length, char* last_dir) {
  // Static, as the files are placed one at a time (CreateDirectories has a
  // copy of its own): each use is then an address in the instruction,
  // shorter than one relative to the stack.
  static char dir[kPathFieldSize];
  SetField(dir, sizeof(dir), target);
  const int last = FindLastBackslash(dir);
  if (last >= 0) dir[last] = 0;
  if (last >= 0 && !SameText(dir, last_dir)) CreateDirectories(dir);
  HANDLE file = OpenForWriting(target, CREATE_NEW);
  const int created = file != INVALID_HANDLE_VALUE;
  DWORD error = 0;
  if (file != INVALID_HANDLE_VALUE) {
    error = FillAndClose(file, bytes, length);
    // Only the new file's own short bytes go.
    if (error != 0) DeleteFileA(target);
  } else if ((error = LastError()) == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    static char temp[MAX_PATH];  // static as `dir` is
    if (!GetTempFileNameA(last >= 0 ? dir : ".", "qb", 0, temp)) {
      error = LastError();
    } else {
      file = OpenForWriting(temp, TRUNCATE_EXISTING);
      error = file == INVALID_HANDLE_VALUE ? LastError() : FillAndClose(file, bytes, length);
      if (error == 0 &&
          !MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastError();
      }
      if (error != 0) DeleteFileA(temp);
    }
  }
  // Whatever stood in the way may be gone by the next file in this
  // directory, which then makes the directories again; once placed, the
  // directory exists, so later files in it need not make it.
  last_dir[0] = 0;
  if (error == 0 && last >= 0) SetField(last_dir, kPathFieldSize, dir);
  if (error == 0) NotePlaced(target, length, created);
  return error;
}

}  // namespace

DWORD PlaceBytes(const char* target, const unsigned char* bytes, uint32_t length) {
  char last_dir[kPathFieldSize];
  last_dir[0] = 0;
  return WriteTarget(target, bytes, length, last_dir);
}

void PlaceFile(PackageEntry* entry, const char* target, char* last_dir) {
  // The new bytes come first: until they have inflated and passed their
  // check, a file at the target stays as it is.
  uint32_t length = entry->uncompressed_size;
  unsigned char* bytes = entry->inflated;
  entry->inflated = nullptr;
  if (bytes == nullptr) bytes = InflateFile(entry, &length);
  // Paths that do not fit the directory buffers are never opened.
  const int fits = BoundedLength(target, kPathFieldSize) < kPathFieldSize;
  for (;;) {
    const DWORD error =
        fits ? WriteTarget(target, bytes, length, last_dir) : ERROR_FILENAME_EXCED_RANGE;
    if (error == 0) {
      LogLine("Placed: ", target, 0);
      break;
    }
    if (!AskAbortRetryIgnore(target, error)) break;
  }
  GlobalFree(bytes);
}

void PlaceFiles(HWND window, const char* install_dir) {
  const int32_t count = g_package.file_count;
  // The directory of the file placed last: it exists already, so a run of
  // files in one directory creates it once.
  char last_dir[kPathFieldSize];
  last_dir[0] = 0;
  // The 32-bit range: a package may hold more files than 16 bits count.
  SendDlgItemMessageA(window, IDC_PROGRESS, PBM_SETRANGE32, 0, count > 0 ? count : 0);
  SendDlgItemMessageA(window, IDC_PROGRESS, PBM_SETPOS, 0, 0);
  for (int32_t i = 0; i < count; ++i) {
    PackageEntry* entry = &g_package.entries[i];
    char target[kTargetPathSize];
    BuildTargetPath(target, entry->name, install_dir);
    SetDlgItemTextA(window, IDC_STATUS, target);
    PlaceFile(entry, target, last_dir);
    SendDlgItemMessageA(window, IDC_PROGRESS, PBM_DELTAPOS, 1, 0);
  }
}

}  // namespace quib
