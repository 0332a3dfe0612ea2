// The Win32 maker. Files are searched for and opened through the
// wide-character functions, with the names converted from and to the
// package code page, the system's ANSI code page, by the maker's own rules
// (text_encoding.h): a name that the code page cannot hold is refused by
// name instead of arriving with "?" in it.
#include "maker/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>
#include <sys/stat.h>
#include <wchar.h>
#include <windows.h>

#include "format/text_field.h"
#include "maker/extract_paths.h"
#include "maker/name_rules.h"
#include "maker/search_list.h"

namespace quib {

FILE* OpenQuibfile(const char* name) {
  return fopen(name, "rb");
}

void StartWritingOut(FILE*) {
  // Windows writes a file out on its own schedule, a rename included.
}

int OpenFileSize(FILE* file, uint64_t* size) {
  const __int64 length = _filelengthi64(_fileno(file));
  if (length < 0) return 1;
  *size = (uint64_t)length;
  return 0;
}

// Converts `path`, in the ANSI code page, to UTF-16 in `wide` (capacity
// `cap` units). Returns false when it does not convert.
static bool ToWide(const char* path, wchar_t* wide, int cap) {
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide, cap) > 0;
}

// Opens a file to add, by its name in the package code page.
static FILE* OpenInputFile(const char* path) {
  // A device is never opened for a file: Windows would open it for a name
  // that it keeps (a serial port for COM1, nothing at all for NUL), and
  // reading it could wait forever or never end. The same errno as the
  // POSIX maker's for what is not a regular file.
  const size_t name_start = DirectoryLength(path, "\\/");
  NameFault fault;
  if (CheckWindowsName(path + name_start, strlen(path + name_start), PackageCodePage(), false,
                       &fault) == kNameIsDevice) {
    errno = EINVAL;
    return nullptr;
  }
  // By the same wide name that the search found.
  wchar_t wide[2 * kPathFieldSize];
  if (!ToWide(path, wide, 2 * kPathFieldSize)) {
    errno = ENOENT;
    return nullptr;
  }
  FILE* f = _wfopen(wide, L"rb");
  if (f != nullptr && GetFileType((HANDLE)_get_osfhandle(_fileno(f))) != FILE_TYPE_DISK) {
    fclose(f);
    errno = EINVAL;
    return nullptr;
  }
  return f;
}

// The disk's open_read.
static FILE* OpenRead(void*, const char* path, int names) {
  return names == kCodePageName ? OpenInputFile(path) : fopen(path, "rb");
}

// The disk's open_write.
static FILE* OpenWrite(void*, const char* path) {
  return fopen(path, "wb");
}

// The disk's probe.
static int Probe(void*, const char* path, int* is_device) {
  *is_device = 0;
  // Opened as it is, without emptying it: the same refusals as an open
  // for writing, and a missing file may be created.
  FILE* f = fopen(path, "r+b");
  if (f == nullptr) return errno == ENOENT ? 0 : errno;
  *is_device = GetFileType((HANDLE)_get_osfhandle(_fileno(f))) == FILE_TYPE_CHAR;
  fclose(f);
  return 0;
}

// The disk's folder_beside: the file's folder, the current one of its
// drive ("C:"), or the current folder.
static int FolderBeside(void*, const char* path, char* folder, size_t cap) {
  const size_t n = WindowsFolderLength(path);
  if (n >= cap) return ENAMETOOLONG;
  memcpy(folder, path, n);
  folder[n] = 0;
  return 0;
}

// The disk's create_new.
static FILE* CreateNew(void*, const char* name) {
  const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) {
    const int saved = errno;
    _close(fd);
    remove(name);
    errno = saved;
  }
  return f;
}

// The C library's errno value for the Win32 error `error`, for the errors
// that moving a file over another, and making files and folders, can meet.
static int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// The disk's replace.
static int Replace(void*, const char* temp, const char* path) {
  // One rename that replaces the old file: it holds the old bytes or the
  // new ones, never a part of either.
  if (MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return ErrnoOf(GetLastError());
}

// The disk's remove.
static void Remove(void*, const char* temp) {
  remove(temp);
}

int WriteFailureReason(FILE* stream, int reported) {
  const char byte = 0;
  return _write(_fileno(stream), &byte, 1) == 1 ? reported : errno;
}

void GetCurrentDir(char* dir, size_t cap) {
  const DWORD n = GetCurrentDirectoryA((DWORD)cap, dir);
  if (n == 0 || n >= cap) SetField(dir, cap, "?");
}

int ChangeCurrentDir(const char* dir) {
  if (SetCurrentDirectoryA(dir)) return 0;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EINVAL;
  }
}

// The full path of `dir` in `full` (capacity MAX_PATH), without a
// backslash at its end unless it is a drive's root. Returns false when it
// cannot be told.
static bool FullFolderPath(const char* dir, char* full) {
  const DWORD n = GetFullPathNameA(dir, MAX_PATH, full, nullptr);
  if (n == 0 || n >= MAX_PATH) return false;
  size_t length = n;
  if (length > 3 && full[length - 1] == '\\') full[length - 1] = 0;
  return true;
}

bool IsCurrentDir(const char* dir) {
  char a[MAX_PATH], b[MAX_PATH];
  return FullFolderPath(dir, a) && FullFolderPath(".", b) && lstrcmpiA(a, b) == 0;
}

// Whether the found entry is a link to another file or directory: a
// reparse point whose tag stands for another name (a symbolic link, a
// junction), as opposed to one that holds data of its own (a file that the
// cloud keeps, a deduplicated file). Wine marks the symbolic links of the
// Unix file system as reparse points without a tag.
static bool IsLink(const WIN32_FIND_DATAW& entry) {
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return entry.dwReserved0 == 0 || IsReparseTagNameSurrogate(entry.dwReserved0);
}

// The disk's find_first. FindFirstFileA hands out names in the volume's
// order: sorted on NTFS, in directory order on FAT, in any order from a
// share. So everything is read first and sorted.
static FindHandle* FindFirst(void*, const char* pattern, FindData* data) {
  wchar_t wide[2 * kPathFieldSize];
  if (!ToWide(pattern, wide, 2 * kPathFieldSize)) return nullptr;
  WIN32_FIND_DATAW entry;
  HANDLE handle = FindFirstFileW(wide, &entry);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FindHandle* search = NewSearchList();
  while (search != nullptr) {
    FindData item;
    // UTF-16 to UTF-8 loses nothing; the code page's form follows the
    // maker's rules, through WideCharToMultiByte without best fit.
    const bool kept = WideCharToMultiByte(CP_UTF8, 0, entry.cFileName, -1, item.found,
                                          (int)sizeof(item.found), nullptr, nullptr) > 0;
    const bool fits = kept && (FoundNameToCodePage(item.found, item.name, sizeof(item.name),
                                                   &item.refusal) == 0 ||
                               item.refusal.reason != kTextTooLong);
    item.is_directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.is_special = 0;
    item.is_link = IsLink(entry);
    // A name too long for a path field in the code page cannot be stored:
    // it is not found.
    if (fits) search = AppendFound(search, item);
    if (search == nullptr || !FindNextFileW(handle, &entry)) break;
  }
  FindClose(handle);
  if (search == nullptr) return nullptr;
  return SortAndTakeFirst(search, data);
}

static const MakerDisk kSystemDisk = {
    nullptr,         // context
    OpenRead,        // open_read
    Probe,           // probe
    OpenWrite,       // open_write
    FolderBeside,    // folder_beside
    CreateNew,       // create_new
    Replace,         // replace
    Remove,          // remove
    FindFirst,       // find_first
    SearchListNext,  // find_next
    SearchListDone,  // find_done
};

const MakerDisk* SystemDisk() {
  return &kSystemDisk;
}

int OpenExtractRoot(const char* dir, ExtractRoot* root) {
  wchar_t wide[kExtractRootSize];
  if (strlen(dir) >= sizeof(root->path)) return ENAMETOOLONG;
  if (!ToWide(dir, wide, kExtractRootSize)) return EINVAL;
  size_t n = wcslen(wide);
  while (n > 1 && (wide[n - 1] == L'\\' || wide[n - 1] == L'/') && wide[n - 2] != L':') {
    wide[--n] = 0;
  }
  // The folders above it first; why one of them fails shows below.
  for (size_t i = 1; i < n; ++i) {
    if (wide[i] != L'\\' && wide[i] != L'/') continue;
    const wchar_t c = wide[i];
    wide[i] = 0;
    CreateDirectoryW(wide, nullptr);
    wide[i] = c;
  }
  const DWORD error = CreateDirectoryW(wide, nullptr) ? 0 : GetLastError();
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(error != 0 ? error : GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
  SetField(root->path, sizeof(root->path), dir);
  return 0;
}

// Room for a path below an extraction's folder, in UTF-16 units.
static const int kExtractFileUnits = (int)(kExtractRootSize + kExtractPathSize);

// Puts the path of the file at `relative` (UTF-8) below `root` into `path`
// (capacity kExtractFileUnits), making each folder on its way when
// `make_folders`. Returns 0, or the errno value of the failure.
static int ExtractFilePath(const ExtractRoot* root, const char* relative, bool make_folders,
                           wchar_t* path) {
  if (!ToWide(root->path, path, kExtractFileUnits)) return EINVAL;
  size_t len = wcslen(path);
  if (len > 0 && path[len - 1] != L'\\' && path[len - 1] != L'/') path[len++] = L'\\';
  const size_t start = len;
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, relative, -1, path + len,
                          kExtractFileUnits - (int)len) <= 0) {
    return ENAMETOOLONG;
  }
  for (size_t i = start; path[i] != 0; ++i) {
    if (path[i] != L'/') continue;
    path[i] = 0;
    if (make_folders && !CreateDirectoryW(path, nullptr)) {
      const DWORD error = GetLastError();
      // Not through a junction or a link, nor into anything but a folder.
      const DWORD attributes = GetFileAttributesW(path);
      if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(error);
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
          (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return ENOTDIR;
      }
    }
    path[i] = L'\\';
  }
  return 0;
}

FILE* CreateExtractFile(const ExtractRoot* root, const char* relative, int replace) {
  wchar_t path[kExtractFileUnits];
  const int error = ExtractFilePath(root, relative, true, path);
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    errno = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EINVAL
            : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EACCES
            : !replace                                       ? EEXIST
                                                             : 0;
    if (errno != 0) return nullptr;
  }
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            replace ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle((intptr_t)file, _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    errno = EMFILE;
    return nullptr;
  }
  FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) {
    const int saved = errno;
    _close(fd);
    errno = saved;
  }
  return f;
}

void RemoveExtractFile(const ExtractRoot* root, const char* relative) {
  wchar_t path[kExtractFileUnits];
  if (ExtractFilePath(root, relative, false, path) == 0) DeleteFileW(path);
}

}  // namespace quib
