// POSIX stand-ins for the C library's Windows behaviour and for the Win32
// file search. A script written for Windows names paths with backslashes and
// without regard to letter case; both are mapped onto the real file system
// here, and searches return their entries in one sorted order so that the
// same inputs always give the same QUIBfile.
#include "maker/platform.h"

#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "format/text_field.h"

namespace quib {

static char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

static bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
  }
  return *a == *b;
}

// Order of search results: by name with the letters folded to upper case,
// then by the exact bytes for names that differ only in case.
static int CompareNames(const char* a, const char* b) {
  for (const char *p = a, *q = b;; ++p, ++q) {
    const unsigned char x = (unsigned char)FoldCase(*p), y = (unsigned char)FoldCase(*q);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return strcmp(a, b);
}

static bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

static bool IsDirectory(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Appends `text` to the path in `out` (length *len, capacity cap). Returns
// false, leaving `out` as it was, when it does not fit.
static bool Append(char* out, size_t* len, size_t cap, const char* text, size_t n) {
  if (*len + n + 1 > cap) return false;
  memcpy(out + *len, text, n);
  *len += n;
  out[*len] = 0;
  return true;
}

// Finds the entry of directory `dir` whose name equals `name` apart from
// letter case, and copies its on-disk name to `found`. When several do, the
// first in search order wins.
static bool FindNameIgnoringCase(const char* dir, const char* name, char* found, size_t cap) {
  DIR* d = opendir(dir[0] != 0 ? dir : ".");
  if (d == nullptr) return false;
  bool any = false;
  while (struct dirent* e = readdir(d)) {
    if (!SameIgnoringCase(e->d_name, name)) continue;
    if (strlen(e->d_name) >= cap) continue;
    if (!any || CompareNames(e->d_name, found) < 0) {
      strcpy(found, e->d_name);
      any = true;
    }
  }
  closedir(d);
  return any;
}

// Turns a Windows-style path into a path of this file system: both slashes
// separate directories, and each part that does not exist as written is
// matched without regard to case. Returns false when the result would not
// fit in `cap` bytes.
static bool MapPath(const char* win, char* out, size_t cap) {
  size_t len = 0;
  out[0] = 0;
  const char* p = win;
  if (IsSeparator(*p)) {
    if (!Append(out, &len, cap, "/", 1)) return false;
    while (IsSeparator(*p)) ++p;
  }
  while (*p != 0) {
    const char* end = p;
    while (*end != 0 && !IsSeparator(*end)) ++end;
    char part[kPathFieldSize * 4];
    const size_t n = (size_t)(end - p);
    if (n >= sizeof(part)) return false;
    memcpy(part, p, n);
    part[n] = 0;

    const size_t dir_len = len;
    if (!Append(out, &len, cap, part, n)) return false;
    struct stat info;
    char on_disk[sizeof(part)];
    if (lstat(out, &info) != 0 && strcmp(part, ".") != 0 && strcmp(part, "..") != 0) {
      out[dir_len] = 0;
      const bool found = FindNameIgnoringCase(out, part, on_disk, sizeof(on_disk));
      len = dir_len;
      if (!Append(out, &len, cap, found ? on_disk : part, strlen(found ? on_disk : part))) {
        return false;
      }
    }
    p = end;
    if (*p != 0) {
      while (IsSeparator(*p)) ++p;
      if (!Append(out, &len, cap, "/", 1)) return false;
    }
  }
  return true;
}

// Opens `win_path` with `mode`, refusing directories as the Windows C library
// does (with EACCES).
static FILE* OpenMapped(const char* win_path, const char* mode) {
  char path[4096];
  if (!MapPath(win_path, path, sizeof(path))) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  if (IsDirectory(path)) {
    errno = EACCES;
    return nullptr;
  }
  FILE* f = fopen(path, mode);
  if (f == nullptr && errno == EISDIR) errno = EACCES;
  return f;
}

FILE* OpenScript(const char* name) {
  return OpenMapped(name, "rb");
}

char* ReadScriptLine(char* buf, int cap, FILE* script) {
  if (cap <= 0) return nullptr;
  int n = 0;
  while (n < cap - 1) {
    int c = getc(script);
    if (c == EOF) break;
    if (c == 0x1A) {
      // Text mode ends the file at Ctrl-Z: drain the rest so that it stays
      // ended for every later read.
      while (getc(script) != EOF) {
      }
      break;
    }
    if (c == '\r') {
      const int next = getc(script);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        ungetc(next, script);
      }
    }
    buf[n++] = (char)c;
    if (c == '\n') break;
  }
  if (n == 0) return nullptr;
  buf[n] = 0;
  return buf;
}

FILE* OpenInputFile(const char* path) {
  return OpenMapped(path, "rb");
}

FILE* OpenOutputFile(const char* path) {
  return OpenMapped(path, "wb");
}

struct FindHandle {
  FindData* items;
  int count;
  int next;
};

// Matches `name` against `mask` with * (any run) and ? (one character),
// letters compared without regard to case.
static bool MatchMask(const char* mask, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != 0) {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask != 0 && FoldCase(*mask) == FoldCase(*name))) {
      ++mask;
      ++name;
    } else if (star != nullptr) {
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == 0;
}

static int CompareFound(const void* a, const void* b) {
  return CompareNames(static_cast<const FindData*>(a)->name, static_cast<const FindData*>(b)->name);
}

FindHandle* FindFirst(const char* pattern, FindData* data) {
  const char* mask = pattern;
  for (const char* p = pattern; *p != 0; ++p) {
    if (IsSeparator(*p)) mask = p + 1;
  }
  if (*mask == 0) return nullptr;
  char dir_part[4096];
  const size_t dir_len = (size_t)(mask - pattern);
  if (dir_len >= sizeof(dir_part)) return nullptr;
  memcpy(dir_part, pattern, dir_len);
  dir_part[dir_len] = 0;

  // As Win32 does: "*.*" means every name, and dots at the end of a mask are
  // dropped ("*." means "*", "a." means "a").
  char mask_copy[kPathFieldSize * 4];
  if (strcmp(mask, "*.*") == 0) mask = "*";
  size_t mask_len = strlen(mask);
  if (mask_len >= sizeof(mask_copy)) return nullptr;
  memcpy(mask_copy, mask, mask_len + 1);
  while (mask_len > 1 && mask_copy[mask_len - 1] == '.') mask_copy[--mask_len] = 0;
  mask = mask_copy;
  char dir[4096];
  if (dir_len == 0) {
    strcpy(dir, ".");
  } else if (!MapPath(dir_part, dir, sizeof(dir))) {
    return nullptr;
  }

  DIR* d = opendir(dir);
  if (d == nullptr) return nullptr;
  FindHandle* search = static_cast<FindHandle*>(calloc(1, sizeof(FindHandle)));
  int capacity = 0;
  while (search != nullptr) {
    struct dirent* e = readdir(d);
    if (e == nullptr) break;
    if (!MatchMask(mask, e->d_name) || strlen(e->d_name) >= sizeof(data->name)) continue;
    if (search->count == capacity) {
      capacity = capacity == 0 ? 16 : capacity * 2;
      void* grown = realloc(search->items, (size_t)capacity * sizeof(FindData));
      if (grown == nullptr) {
        free(search->items);
        free(search);
        search = nullptr;
        break;
      }
      search->items = static_cast<FindData*>(grown);
    }
    FindData* item = &search->items[search->count++];
    SetField(item->name, sizeof(item->name), e->d_name);
    char full[8192];
    snprintf(full, sizeof(full), "%s/%s", dir, e->d_name);
    item->is_directory = IsDirectory(full);
  }
  closedir(d);
  if (search == nullptr) return nullptr;
  if (search->count == 0) {
    FindDone(search);
    return nullptr;
  }
  qsort(search->items, (size_t)search->count, sizeof(FindData), CompareFound);
  *data = search->items[search->next++];
  return search;
}

int FindNext(FindHandle* search, FindData* data) {
  if (search->next >= search->count) return 0;
  *data = search->items[search->next++];
  return 1;
}

void FindDone(FindHandle* search) {
  free(search->items);
  free(search);
}

}  // namespace quib
