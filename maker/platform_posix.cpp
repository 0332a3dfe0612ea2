// POSIX stand-ins for the C library's Windows behaviour and for the Win32
// file search. A script written for Windows names paths with backslashes and
// without regard to letter case, and Windows resolves every name by its own
// rules before the file system sees it (name_rules.h); all of that is
// mapped onto the real file system here. Searches return their entries in
// one sorted order, and pass over what Windows could not hold (pipes,
// sockets, devices), so that the same inputs give the same QUIBfile.
//
// This file system names its files in UTF-8, the maker its texts in the
// package code page (text_encoding.h): a name to open or search for is
// converted to UTF-8 first, and a found name to the code page. Only names
// that convert both ways unchanged are found, so the one conversion is the
// other's inverse.
#include "maker/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/text_field.h"
#include "maker/extract_paths.h"
#include "maker/name_rules.h"
#include "maker/search_list.h"
#include "maker/text_encoding.h"

namespace quib {

// Room for a mapped path: Windows's names are short, this file system's
// directories around them need not be.
static const size_t kMappedPathSize = kSystemPathSize;

// Finds the entry of directory `dir` whose name equals `name` apart from
// letter case, and copies its on-disk name to `found`. When several do, the
// first in search order wins.
static bool FindNameIgnoringCase(const char* dir, const char* name, char* found, size_t cap) {
  DIR* d = opendir(dir[0] != 0 ? dir : ".");
  if (d == nullptr) return false;
  bool any = false;
  while (struct dirent* e = readdir(d)) {
    if (!SameNameIgnoringCase(e->d_name, name)) continue;
    if (strlen(e->d_name) >= cap) continue;
    if (!any || CompareFoundNames(e->d_name, found) < 0) {
      SetField(found, cap, e->d_name);
      any = true;
    }
  }
  closedir(d);
  return any;
}

// The directory part of the path that MapComponents mapped last, when each
// of its components was there: files are added folder by folder, and each
// would otherwise look up every directory above it again. Only the reader's
// thread maps names; whatever changes the file system or the current
// directory forgets it (ForgetMappedDirectory).
struct MappedDirectory {
  char normalized[kMappedPathSize];  // up to its last separator
  size_t normalized_length;          // 0: nothing kept
  char mapped[kMappedPathSize];      // what it was mapped to
  size_t mapped_length;
};
static MappedDirectory g_mapped_directory;

// Forgets the kept directory.
static void ForgetMappedDirectory() {
  g_mapped_directory.normalized_length = 0;
}

// Maps a path from NormalizeWindowsPath onto this file system: each
// component that does not exist as written is matched without regard to
// case. Returns false when the result would not fit in `cap` bytes.
static bool MapComponents(const char* normalized, char* out, size_t cap) {
  size_t len = 0;
  out[0] = 0;
  const char* last_slash = strrchr(normalized, '/');
  const size_t dir_length = last_slash == nullptr ? 0 : (size_t)(last_slash - normalized) + 1;
  const char* p = normalized;
  MappedDirectory* kept = &g_mapped_directory;
  if (dir_length > 0 && kept->normalized_length == dir_length &&
      memcmp(kept->normalized, normalized, dir_length) == 0 && kept->mapped_length < cap) {
    memcpy(out, kept->mapped, kept->mapped_length + 1);
    len = kept->mapped_length;
    p = normalized + dir_length;
  }
  bool all_there = true;  // every component mapped so far is on the disk
  while (*p != 0) {
    const char* end = strchr(p, '/');
    if (end == nullptr) end = p + strlen(p);
    char part[NAME_MAX + 1];
    const size_t n = (size_t)(end - p);
    if (n >= sizeof(part) || len + n + 2 > cap) return false;
    memcpy(part, p, n);
    part[n] = 0;
    const size_t dir_len = len;
    memcpy(out + len, part, n + 1);
    len += n;
    struct stat info;
    char on_disk[NAME_MAX + 1];
    if (n > 0 && lstat(out, &info) != 0) {
      out[dir_len] = 0;
      const bool found = FindNameIgnoringCase(out, part, on_disk, sizeof(on_disk));
      if (!found) all_there = false;
      const char* name = found ? on_disk : part;
      const size_t m = strlen(name);
      if (dir_len + m + 2 > cap) return false;
      memcpy(out + dir_len, name, m + 1);
      len = dir_len + m;
    }
    if (*end == '/') {
      out[len++] = '/';
      out[len] = 0;
      ++end;
    }
    p = end;
    if (p == normalized + dir_length && all_there && dir_length < sizeof(kept->normalized) &&
        len < sizeof(kept->mapped)) {
      memcpy(kept->normalized, normalized, dir_length);
      kept->normalized[dir_length] = 0;
      kept->normalized_length = dir_length;
      memcpy(kept->mapped, out, len + 1);
      kept->mapped_length = len;
    }
  }
  return true;
}

// Resolves the Windows-style name `win` to a path of this file system in
// `out`; a name in the package code page (`in_code_page`) is converted to
// UTF-8 first. Returns 0, or the errno value that Windows's C library gives
// for the name; a name that does not read as characters of the code page
// names no file, as for the Windows maker, which opens files by their
// Unicode names.
static int MapPath(const char* win, bool in_code_page, char* out, size_t cap) {
  char utf8[kMappedPathSize];
  if (in_code_page) {
    if (CodePageToUtf8(PackageCodePage(), win, utf8, sizeof(utf8)) != 0) return ENOENT;
    win = utf8;
  }
  char normalized[kMappedPathSize];
  const int result = NormalizeWindowsPath(win, kNameForOpen, normalized, sizeof(normalized));
  if (result == kPathTooLong) return ENAMETOOLONG;
  if (result == kPathNamesNothing) return ENOENT;
  for (const char* p = normalized; *p != 0; ++p) {
    if (IsForbiddenInName(*p)) return EINVAL;
  }
  return MapComponents(normalized, out, cap) ? 0 : ENAMETOOLONG;
}

// Opens `win_path` for reading or for writing, as the Windows C library
// does: a directory is refused with EACCES. So is, with EINVAL, anything
// else that is not a regular file, as no Windows volume holds it; only a
// device (such as /dev/null) may take a QUIBfile. The file is opened
// without waiting, so that a pipe with nobody at its other end cannot hold
// the maker up. A name from the script or from a search is in the package
// code page (`in_code_page`); the script's own name, from the command line,
// is this system's.
static FILE* OpenMapped(const char* win_path, bool for_writing, bool in_code_page) {
  char path[kMappedPathSize];
  const int error = MapPath(win_path, in_code_page, path, sizeof(path));
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  struct stat info;
  const size_t n = strlen(path);
  if (path[n - 1] == '/') {
    // A name with a separator at its end names a directory, or nothing.
    if (n > 1) path[n - 1] = 0;
    errno = stat(path, &info) != 0 ? ENOENT : S_ISDIR(info.st_mode) ? EACCES : EINVAL;
    return nullptr;
  }
  const int flags = for_writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EISDIR) errno = EACCES;
    if (errno == ENXIO) errno = EINVAL;  // a pipe that nobody reads
    return nullptr;
  }
  // A directory opens for reading; it is told apart here.
  const bool known = fstat(fd, &info) == 0;
  const bool accepted =
      known &&
      (S_ISREG(info.st_mode) || (for_writing && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))));
  if (!accepted || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = known && S_ISDIR(info.st_mode) ? EACCES : EINVAL;
    return nullptr;
  }
  FILE* f = fdopen(fd, for_writing ? "wb" : "rb");
  if (f == nullptr) {
    const int saved = errno;
    close(fd);
    errno = saved;
  }
  return f;
}

// The disk's open_read.
static FILE* OpenRead(void*, const char* path, int names) {
  return OpenMapped(path, false, names == kCodePageName);
}

FILE* OpenQuibfile(const char* name) {
  return OpenMapped(name, false, false);
}

int OpenFileSize(FILE* file, uint64_t* size) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return 1;
  *size = (uint64_t)info.st_size;
  return 0;
}

// The disk's open_write.
static FILE* OpenWrite(void*, const char* path) {
  return OpenMapped(path, true, true);
}

// The disk's probe.
static int Probe(void*, const char* win_path, int* is_device) {
  *is_device = 0;
  char path[kMappedPathSize];
  const int error = MapPath(win_path, true, path, sizeof(path));
  if (error != 0) return error;
  struct stat info;
  const size_t n = strlen(path);
  if (path[n - 1] == '/') {
    // A name with a separator at its end names a directory, or nothing.
    if (n > 1) path[n - 1] = 0;
    return stat(path, &info) != 0 ? ENOENT : S_ISDIR(info.st_mode) ? EACCES : EINVAL;
  }
  // A missing file may be created; why a directory before it is missing
  // is told when the file beside it cannot be.
  if (stat(path, &info) != 0) return 0;
  if (S_ISDIR(info.st_mode)) return EACCES;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    *is_device = 1;
    return 0;
  }
  if (!S_ISREG(info.st_mode)) return EINVAL;
  return access(path, W_OK) == 0 ? 0 : errno;
}

// Maps the output name `win_path` to the file that a QUIBfile replaces:
// through a symbolic link to the file it names, so that the link stays.
static int MapOutput(const char* win_path, char* path, size_t cap) {
  const int error = MapPath(win_path, true, path, cap);
  if (error != 0) return error;
  struct stat info;
  char* resolved = lstat(path, &info) == 0 && S_ISLNK(info.st_mode) && stat(path, &info) == 0
                       ? realpath(path, nullptr)
                       : nullptr;
  if (resolved != nullptr) {
    if (strlen(resolved) < cap) SetField(path, cap, resolved);
    free(resolved);
  }
  return 0;
}

// The disk's folder_beside: the folder of the file that a QUIBfile
// replaces, in this system's terms.
static int FolderBeside(void*, const char* win_path, char* folder, size_t cap) {
  char path[kMappedPathSize];
  const int error = MapOutput(win_path, path, sizeof(path));
  if (error != 0) return error;
  const size_t n = DirectoryLength(path, "/");
  if (n >= cap) return ENAMETOOLONG;
  memcpy(folder, path, n);
  folder[n] = 0;
  return 0;
}

// The disk's create_new, for a name in this system's terms.
static FILE* CreateNew(void*, const char* name) {
  ForgetMappedDirectory();
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    const int saved = errno;
    close(fd);
    unlink(name);
    errno = saved;
  }
  return f;
}

// The disk's replace: `temp` in this system's terms, `win_path` as the
// script names the output.
static int Replace(void*, const char* temp, const char* win_path) {
  ForgetMappedDirectory();
  char path[kMappedPathSize];
  const int error = MapOutput(win_path, path, sizeof(path));
  if (error != 0) return error;
  struct stat info;
  if (stat(path, &info) == 0 && S_ISREG(info.st_mode) && chmod(temp, info.st_mode & 07777) != 0) {
    return errno;
  }
  if (rename(temp, path) != 0) return errno == EISDIR ? EACCES : errno;
  return 0;
}

// The disk's remove.
static void Remove(void*, const char* temp) {
  ForgetMappedDirectory();
  remove(temp);
}

void StartWritingOut(FILE* stream) {
  // Only a hint: a failure shows when the data are written or the file is
  // closed.
  sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
}

int WriteFailureReason(FILE*, int reported) {
  return reported;
}

void GetCurrentDir(char* dir, size_t cap) {
  if (getcwd(dir, cap) == nullptr) SetField(dir, cap, "?");
}

// `dir` as this file system has it: as named when that is there, else as
// Windows would find it. Returns 0, or an errno value.
static int MapFolder(const char* dir, char* out, size_t cap) {
  struct stat info;
  if (stat(dir, &info) != 0) return MapPath(dir, false, out, cap);
  if (strlen(dir) >= cap) return ENAMETOOLONG;
  SetField(out, cap, dir);
  return 0;
}

int ChangeCurrentDir(const char* dir) {
  ForgetMappedDirectory();
  char path[kMappedPathSize];
  const int error = MapFolder(dir, path, sizeof(path));
  if (error != 0) return error;
  return chdir(path) == 0 ? 0 : errno;
}

bool IsCurrentDir(const char* dir) {
  char path[kMappedPathSize];
  struct stat a, b;
  return MapFolder(dir, path, sizeof(path)) == 0 && stat(path, &a) == 0 && stat(".", &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies the normalized search `normalized` up to its last component into
// `dir` (empty for the current directory) and returns that component.
static const char* SplitMask(const char* normalized, char* dir, size_t cap) {
  const char* slash = strrchr(normalized, '/');
  const size_t n = slash == nullptr ? 0 : (size_t)(slash - normalized) + 1;
  if (n >= cap) return nullptr;
  memcpy(dir, normalized, n);
  dir[n] = 0;
  return normalized + n;
}

// The disk's find_first.
static FindHandle* FindFirst(void*, const char* pattern, FindData* data) {
  char utf8[kMappedPathSize];
  if (CodePageToUtf8(PackageCodePage(), pattern, utf8, sizeof(utf8)) != 0) return nullptr;
  char normalized[kMappedPathSize];
  if (NormalizeWindowsPath(utf8, kNameForSearch, normalized, sizeof(normalized)) != kPathOk) {
    return nullptr;
  }
  char normalized_dir[kMappedPathSize];
  const char* mask = SplitMask(normalized, normalized_dir, sizeof(normalized_dir));
  // A search needs a name to look for. Wildcards may stand in it, but no
  // other character that Windows forbids, and none in the directories.
  if (mask == nullptr || *mask == 0) return nullptr;
  for (const char* p = normalized; p < mask; ++p) {
    if (IsForbiddenInName(*p)) return nullptr;
  }
  for (const char* p = mask; *p != 0; ++p) {
    if (IsForbiddenInName(*p) && !IsWildcard(*p)) return nullptr;
  }
  char expression[kMappedPathSize];
  if (!PrepareSearchExpression(mask, expression, sizeof(expression))) return nullptr;
  char mapped_dir[kMappedPathSize];
  if (normalized_dir[0] == 0) {
    SetField(mapped_dir, sizeof(mapped_dir), ".");
  } else if (!MapComponents(normalized_dir, mapped_dir, sizeof(mapped_dir))) {
    return nullptr;
  }

  DIR* d = opendir(mapped_dir);
  if (d == nullptr) return nullptr;
  // A drive's root directory has no "." and ".." entries on Windows.
  struct stat here, root;
  const bool at_root = stat(mapped_dir, &here) == 0 && stat("/", &root) == 0 &&
                       here.st_dev == root.st_dev && here.st_ino == root.st_ino;
  FindHandle* search = NewSearchList();
  while (search != nullptr) {
    struct dirent* e = readdir(d);
    if (e == nullptr) break;
    if (strlen(e->d_name) >= sizeof(data->found) || !MatchesExpression(expression, e->d_name)) {
      continue;
    }
    if (at_root && (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)) continue;
    FindData item;
    SetField(item.found, sizeof(item.found), e->d_name);
    // A name too long for a path field in the code page cannot be stored,
    // nor opened by Windows: it is not found.
    if (FoundNameToCodePage(e->d_name, item.name, sizeof(item.name), &item.refusal) != 0 &&
        item.refusal.reason == kTextTooLong) {
      continue;
    }
    if (e->d_type == DT_REG || e->d_type == DT_DIR) {
      // The directory tells the entry's type, and neither is a link.
      item.is_link = 0;
      item.is_directory = e->d_type == DT_DIR;
      item.is_special = 0;
    } else {
      // What cannot be looked at (a link to nothing) counts as a file, so
      // that opening it tells why it cannot be added.
      struct stat info;
      item.is_link =
          fstatat(dirfd(d), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
      const bool known = fstatat(dirfd(d), e->d_name, &info, 0) == 0;
      item.is_directory = known && S_ISDIR(info.st_mode);
      item.is_special = known && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode);
    }
    search = AppendFound(search, item);
  }
  closedir(d);
  if (search == nullptr) return nullptr;
  if (!HasWildcards(mask)) KeepOnlyTheNamedEntry(search, mask);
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
  ForgetMappedDirectory();
  char path[kMappedPathSize];
  const int error = MapPath(dir, false, path, sizeof(path));
  if (error != 0) return error;
  size_t n = strlen(path);
  if (n > 1 && path[n - 1] == '/') path[--n] = 0;
  if (n >= sizeof(root->path)) return ENAMETOOLONG;
  // The folders above it first; why one of them fails shows below.
  for (size_t i = 1; i < n; ++i) {
    if (path[i] != '/') continue;
    path[i] = 0;
    mkdir(path, 0777);
    path[i] = '/';
  }
  if (mkdir(path, 0777) != 0 && errno != EEXIST) return errno;
  struct stat info;
  if (stat(path, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  memcpy(root->path, path, n + 1);
  return 0;
}

// Room for a path below an extraction's folder.
static const size_t kExtractFileSize = kExtractRootSize + kExtractPathSize;

// Appends "/" and the name of `n` bytes at `name` to the folder of length
// `*len` in `path` (capacity `cap`): the entry of that folder whose name
// is the same apart from letter case when there is no entry as written.
// Returns false with errno set when the path does not fit.
static bool JoinMatching(char* path, size_t cap, size_t* len, const char* name, size_t n) {
  char part[NAME_MAX + 1];
  if (n > NAME_MAX || *len + 1 + n >= cap) {
    errno = ENAMETOOLONG;
    return false;
  }
  memcpy(part, name, n);
  part[n] = 0;
  path[*len] = '/';
  memcpy(path + *len + 1, part, n + 1);
  struct stat info;
  if (lstat(path, &info) != 0) {
    path[*len] = 0;
    char on_disk[NAME_MAX + 1];
    const bool found = FindNameIgnoringCase(path, part, on_disk, sizeof(on_disk));
    path[*len] = '/';
    if (found) {
      n = strlen(on_disk);
      if (*len + 1 + n >= cap) {
        errno = ENAMETOOLONG;
        return false;
      }
      memcpy(path + *len + 1, on_disk, n + 1);
    }
  }
  *len += 1 + n;
  return true;
}

// Puts the path of the file at `relative` below `root` into `path`
// (capacity `cap`), making each folder on its way when `make_folders`.
// Returns 0, or the errno value of the failure.
static int ExtractFilePath(const ExtractRoot* root, const char* relative, bool make_folders,
                           char* path, size_t cap) {
  size_t len = strlen(root->path);
  if (len >= cap) return ENAMETOOLONG;
  memcpy(path, root->path, len + 1);
  for (const char* p = relative;;) {
    const char* end = strchr(p, '/');
    const size_t n = end != nullptr ? (size_t)(end - p) : strlen(p);
    if (!JoinMatching(path, cap, &len, p, n)) return errno;
    if (end == nullptr) return 0;
    if (make_folders && mkdir(path, 0777) != 0) {
      if (errno != EEXIST) return errno;
      // Not through a link, nor into anything but a folder.
      struct stat info;
      if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return ENOTDIR;
    }
    p = end + 1;
  }
}

FILE* CreateExtractFile(const ExtractRoot* root, const char* relative, int replace) {
  ForgetMappedDirectory();
  char path[kExtractFileSize];
  const int error = ExtractFilePath(root, relative, true, path, sizeof(path));
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  // Never through a link, and without waiting on a pipe.
  const int fd =
      open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (replace ? 0 : O_EXCL),
           0666);
  struct stat info;
  if (fd < 0) {
    const int failure = errno;
    if (lstat(path, &info) != 0) {
      errno = failure;
    } else {
      errno = S_ISDIR(info.st_mode) ? EACCES : !S_ISREG(info.st_mode) ? EINVAL : failure;
    }
    return nullptr;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (replace && ftruncate(fd, 0) != 0) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    const int saved = errno;
    close(fd);
    errno = saved;
  }
  return f;
}

void RemoveExtractFile(const ExtractRoot* root, const char* relative) {
  ForgetMappedDirectory();
  char path[kExtractFileSize];
  if (ExtractFilePath(root, relative, false, path, sizeof(path)) == 0) unlink(path);
}

}  // namespace quib
