#include "stub/file_placement.h"

#include <commctrl.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/inflate.h"
#include "stub/path_variables.h"

namespace quib {

namespace {

// The directory of the file placed last in this run of PlaceFiles: it
// exists already, so a run of files in one directory creates it once.
char g_last_dir[kPathFieldSize];

// 1 when the zero-terminated texts `a` and `b` are equal.
int SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

const char kCannotWrite1[] = "Couldn't open the file:\n\t\"";
const char kCannotWrite2[] =
    "\"\nfor writing. \n\nHit \"abort\" to cancel installation, \"retry\" to \ntry writing this "
    "file again, or \"ignore\" to skip this file.";

// Builds the target path of the stored name `name` in `target`
// (kTargetPathSize bytes).
void BuildTargetPath(char* target, const char* name, const char* install_dir) {
  if (ExpandPathVariables(target, kTargetPathSize, name)) return;
  if (name[0] == '\\') {
    // Rooted without a drive: on the install directory's drive.
    target[0] = install_dir[0];
    target[1] = ':';
    size_t len = 2;
    AppendText(target, kTargetPathSize, &len, name);
  } else if (name[0] != 0 && name[1] == ':') {
    // Drive-qualified: the copy the expansion made is the path.
  } else {
    JoinText(target, kTargetPathSize, install_dir, name);
  }
}

// Asks what to do about `target`, which could not be written. Returns only
// for retry (1) or ignore (0); abort ends the process.
int AskAbortRetryIgnore(const char* target) {
  char message[kTargetPathSize];
  size_t len = 0;
  message[0] = 0;
  AppendText(message, sizeof(message), &len, kCannotWrite1);
  AppendText(message, sizeof(message), &len, target);
  AppendText(message, sizeof(message), &len, kCannotWrite2);
  const int answer =
      MessageBoxA(nullptr, message, "Error Installing", MB_ABORTRETRYIGNORE | MB_ICONWARNING);
  if (answer == IDABORT) {
    MessageBoxA(nullptr, "Installation aborted\n\n(Installation failed)", g_package.name,
                MB_ICONWARNING);
    ExitProcess(0);
  }
  return answer == IDRETRY;
}

}  // namespace

int FindLastOf(const char* text, const char* set, int none) {
  if (text[0] == 0 || set[0] == 0) return none;
  const char* p = text;
  while (p[1] != 0) ++p;
  for (;;) {
    for (const char* s = set; *s != 0; ++s) {
      if (*p == *s) return (int)(p - text);
    }
    // By characters, so that the second byte of a double-byte character is
    // never taken for a backslash.
    const char* prev = CharPrevA(text, p);
    if (prev == p) return none;
    p = prev;
  }
}

void CreateDirectories(const char* path) {
  char dir[kPathFieldSize];
  SetField(dir, sizeof(dir), path);
  int last = -1;
  for (int i = (int)BoundedLength(dir, sizeof(dir)) - 1; i >= 0; --i) {
    if (dir[i] == '\\') {
      last = i;
      break;
    }
  }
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
  if (last >= first) {
    dir[last] = 0;
    CreateDirectories(dir);
    dir[last] = '\\';
  }
  // Not tested: it fails for a directory that exists, and a real problem
  // shows when the file is opened.
  CreateDirectoryA(dir, nullptr);
}

unsigned char* InflateFile(const unsigned char* data, uint32_t compressed_size,
                           uint32_t uncompressed_size, uint32_t* length) {
  // An empty file still gets a valid buffer of its own.
  unsigned char* out = static_cast<unsigned char*>(
      GlobalAlloc(GMEM_FIXED, uncompressed_size > 0 ? uncompressed_size : 1));
  if (out == nullptr) {
    MessageBoxA(nullptr, "Error allocating memory.", g_package.name, MB_ICONERROR);
    ExitProcess(0);
  }
  uint32_t inflated = uncompressed_size;
  if (InflateStream(out, &inflated, data, compressed_size) != kInflateOk) {
    MessageBoxA(nullptr, "Installer Corrupted.", g_package.name, MB_ICONERROR);
    GlobalFree(out);
    ExitProcess(0);
  }
  *length = inflated;
  return out;
}

namespace {

// Creates the target as a new file, for writing through to the disk; fails
// when any file of that name is there.
HANDLE CreateNewTarget(const char* target) {
  return CreateFileA(target, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
}

// Makes the directories of `target` (at most 259 characters), then puts a
// new file holding the `length` bytes at `bytes` in the place of whatever
// is at `target`. Returns 0 when the file is placed, 1 when it cannot be
// created or not be written in full; a short file is taken away again.
int WriteTarget(const char* target, const unsigned char* bytes, uint32_t length) {
  char dir[kPathFieldSize];
  SetField(dir, sizeof(dir), target);
  const int last = FindLastOf(dir, "\\", -1);
  if (last >= 0) dir[last] = 0;
  if (last >= 0 && !SameText(dir, g_last_dir)) CreateDirectories(dir);
  // An old file is deleted rather than emptied and written over: its
  // directory entry goes with it, so a file that is also linked elsewhere
  // keeps its bytes there, and nothing of the old file's attributes passes
  // to the new one. Trying to create first saves a new file the failed
  // look-up of a delete, which a file system that folds case in software
  // pays with a scan of the whole directory.
  HANDLE file = CreateNewTarget(target);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(target);
    file = CreateNewTarget(target);
  }
  if (file == INVALID_HANDLE_VALUE) {
    // Whatever stood in the way may be gone by the next file in this
    // directory, which then makes the directories again.
    g_last_dir[0] = 0;
    return 1;
  }
  // The directory exists now, so later files in it need not make it.
  if (last >= 0) SetField(g_last_dir, sizeof(g_last_dir), dir);
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes, length, &written, nullptr);
  CloseHandle(file);
  // A full disk shows here, as a failed or short write.
  if (ok && written == length) return 0;
  DeleteFileA(target);
  return 1;
}

}  // namespace

void PlaceFile(const PackageEntry* entry, const char* target) {
  // The new bytes come first: until they have inflated and passed their
  // check, a file at the target stays as it is.
  uint32_t length = 0;
  unsigned char* bytes = InflateFile(entry->compressed_data, entry->compressed_size,
                                     entry->uncompressed_size, &length);
  // Paths that do not fit the directory buffers are never opened.
  const int fits = BoundedLength(target, kPathFieldSize) < kPathFieldSize;
  for (;;) {
    if (fits && WriteTarget(target, bytes, length) == 0) break;
    if (!AskAbortRetryIgnore(target)) break;
  }
  GlobalFree(bytes);
}

int PlaceFiles(HWND window, const char* install_dir) {
  const int32_t count = g_package.file_count;
  g_last_dir[0] = 0;
  // The 32-bit range: a package may hold more files than 16 bits count.
  SendDlgItemMessageA(window, kProgressBarId, PBM_SETRANGE32, 0, count > 0 ? count : 0);
  SendDlgItemMessageA(window, kProgressBarId, PBM_SETPOS, 0, 0);
  for (int32_t i = 0; i < count; ++i) {
    const PackageEntry* entry = &g_package.entries[i];
    char target[kTargetPathSize];
    BuildTargetPath(target, entry->name, install_dir);
    SetDlgItemTextA(window, kStatusLineId, target);
    PlaceFile(entry, target);
    SendDlgItemMessageA(window, kProgressBarId, PBM_DELTAPOS, 1, 0);
  }
  return 0;
}

}  // namespace quib
