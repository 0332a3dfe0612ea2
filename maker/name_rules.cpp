#include "maker/name_rules.h"

#include <stdio.h>
#include <string.h>

#include "format/path_variables.h"
#include "format/quib_format.h"
#include "maker/text_encoding.h"

namespace quib {

// `c` with an ASCII lower-case letter made upper case.
static char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

// Whether `c` separates the components of a path: either slash.
static bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

int CompareFoundNames(const char* a, const char* b) {
  for (const char *p = a, *q = b;; ++p, ++q) {
    const unsigned char x = (unsigned char)FoldCase(*p), y = (unsigned char)FoldCase(*q);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return strcmp(a, b);
}

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
  }
  return *a == *b;
}

// Length of the last component `name` (n characters) once Windows has
// dropped its trailing blanks and periods.
static size_t TrimLastName(const char* name, size_t n, int mode) {
  size_t k = n;
  while (k > 0 && (name[k - 1] == ' ' || name[k - 1] == '.')) --k;
  // "*." asks for names without an extension; its period is no ornament.
  if (mode == kNameForSearch && k < n && k > 0 && name[k - 1] == '*' && name[k] == '.') ++k;
  return k;
}

// Drops the last component of the normalized text out[base, *len); a ".."
// that cannot go further up (in a relative path) is kept as a component.
static bool GoUp(char* out, size_t base, size_t* len, size_t cap, bool rooted) {
  size_t start = *len;
  while (start > base && out[start - 1] != '/') --start;
  const bool at_top = start == *len;
  if (at_top && rooted) return true;
  if (at_top || (*len - start == 2 && out[start] == '.' && out[start + 1] == '.')) {
    const size_t need = (at_top ? 0 : 1) + 2;
    if (*len + need + 1 > cap) return false;
    if (!at_top) out[(*len)++] = '/';
    out[(*len)++] = '.';
    out[(*len)++] = '.';
    out[*len] = 0;
    return true;
  }
  *len = start > base ? start - 1 : base;
  out[*len] = 0;
  return true;
}

int NormalizeWindowsPath(const char* path, int mode, char* out, size_t cap) {
  if (cap < 3) return kPathTooLong;
  if (path[0] == 0) return kPathNamesNothing;
  const bool rooted = IsSeparator(path[0]);
  size_t len = 0;
  if (rooted) out[len++] = '/';
  out[len] = 0;
  const size_t base = len;
  bool ends_in_separator = false;
  const char* p = path;
  while (true) {
    while (IsSeparator(*p)) ++p;
    if (*p == 0) {
      ends_in_separator = p != path && IsSeparator(p[-1]);
      break;
    }
    const char* end = p;
    while (*end != 0 && !IsSeparator(*end)) ++end;
    size_t n = (size_t)(end - p);
    const bool last = *end == 0;
    if (n == 1 && p[0] == '.') {
      // the directory itself
    } else if (n == 2 && p[0] == '.' && p[1] == '.') {
      if (!GoUp(out, base, &len, cap, rooted)) return kPathTooLong;
    } else {
      if (last) {
        n = TrimLastName(p, n, mode);
        if (n == 0) {
          ends_in_separator = true;  // it names the directory before it
          break;
        }
      } else if (p[n - 1] == '.' && p[n - 2] != '.') {
        --n;  // one trailing period; "a..\" keeps both
      }
      const bool first = len == base;
      if (len + (first ? 0 : 1) + n + 1 > cap) return kPathTooLong;
      if (!first) out[len++] = '/';
      memcpy(out + len, p, n);
      len += n;
      out[len] = 0;
    }
    p = end;
  }
  if (len == 0) {
    // "." and ".." that cancel out, or a name of blanks and periods only,
    // leave the current directory.
    out[len++] = '.';
    out[len] = 0;
  }
  if (ends_in_separator && out[len - 1] != '/') {
    if (len + 2 > cap) return kPathTooLong;
    out[len++] = '/';
    out[len] = 0;
  }
  return kPathOk;
}

// The names that Windows keeps for devices, whatever extension follows.
static const char* const kDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",   "COM4",
    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2",   "LPT3",
    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$",
};

// The device that Windows takes the name `name` (`length` bytes) for, or
// null: what stands before its first period, less trailing blanks, is
// looked up without regard to case.
static const char* DeviceOf(const char* name, size_t length) {
  size_t base = 0;
  while (base < length && name[base] != '.') ++base;
  while (base > 0 && name[base - 1] == ' ') --base;
  for (const char* device : kDeviceNames) {
    const size_t n = strlen(device);
    if (n != base) continue;
    size_t i = 0;
    while (i < n && FoldCase(name[i]) == device[i]) ++i;
    if (i == n) return device;
  }
  return nullptr;
}

// Whether no Windows name holds the byte `c`, a character of its own; in a
// search pattern, its wildcards are taken.
static bool IsNeverInName(unsigned char c, bool is_pattern) {
  if (c >= 0x01 && c <= 0x1F) return true;
  if (c == ':' || c == '|' || c == '\\' || c == '/') return true;
  return !is_pattern && c != 0 && strchr("*?<>\"", c) != nullptr;
}

int CheckWindowsName(const char* name, size_t length, unsigned code_page, bool is_pattern,
                     NameFault* fault) {
  memset(fault, 0, sizeof(*fault));
  fault->length = length;
  for (size_t i = 0; i < length;) {
    const unsigned char c = (unsigned char)name[i];
    if (IsLeadByte(code_page, c) && i + 1 < length) {
      i += 2;  // a double-byte character, whatever its second byte
      continue;
    }
    if (IsNeverInName(c, is_pattern)) {
      fault->fault = kNameHoldsForbidden;
      fault->character = c;
      return fault->fault;
    }
    ++i;
  }
  const char* device = DeviceOf(name, length);
  if (device != nullptr) {
    fault->fault = kNameIsDevice;
    snprintf(fault->device, sizeof(fault->device), "%s", device);
  }
  return fault->fault;
}

int CheckWindowsPath(const char* out_path, unsigned code_page, NameFault* fault) {
  memset(fault, 0, sizeof(*fault));
  size_t i = 0;
  // A drive letter and its colon, where the installer takes a full path.
  const char first = FoldCase(out_path[0]);
  if (first >= 'A' && first <= 'Z' && out_path[1] == ':') i = 2;
  while (out_path[i] != 0) {
    // One folder: up to a backslash that is a character of its own.
    size_t end = i;
    while (out_path[end] != 0 && out_path[end] != '\\') {
      end += CodePageCharacterLength(code_page, out_path + end);
    }
    if (CheckWindowsName(out_path + i, end - i, code_page, false, fault) != kNameHeld) {
      fault->start = i;
      fault->length = end - i;
      return fault->fault;
    }
    i = out_path[end] == 0 ? end : end + 1;
  }
  return kNameHeld;
}

// Copies `length` bytes of `text` into `out` (capacity `cap`) with each
// control character spelt \xNN, as the messages show them.
static void ShowName(const char* text, size_t length, char* out, size_t cap) {
  size_t o = 0;
  for (size_t i = 0; i < length && o + 5 < cap; ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x20) {
      o += (size_t)snprintf(out + o, cap - o, "\\x%02X", c);
    } else {
      out[o++] = (char)c;
    }
  }
  out[o] = 0;
}

void FormatWindowsNameRefusal(const char* name, bool stored_name, const NameFault* fault,
                              char* message, size_t cap) {
  // A stored name is an output path and a file name; a control character
  // takes four bytes shown.
  char shown[8 * kPathFieldSize], part[4 * kPathFieldSize], character[8];
  ShowName(name, strlen(name), shown, sizeof(shown));
  ShowName(name + fault->start, fault->length, part, sizeof(part));
  const char c = (char)fault->character;
  ShowName(&c, 1, character, sizeof(character));
  const char* subject = stored_name ? "the stored name " : "";
  if (fault->fault == kNameIsDevice && stored_name) {
    snprintf(message, cap,
             "AddFile: the stored name \"%s\" holds \"%s\", a name that Windows keeps for the "
             "device %s\n",
             shown, part, fault->device);
  } else if (fault->fault == kNameIsDevice) {
    snprintf(message, cap, "AddFile: \"%s\" is a name that Windows keeps for the device %s\n",
             shown, fault->device);
  } else {
    snprintf(message, cap,
             "AddFile: %s\"%s\" holds \"%s\" (U+%04X), which Windows does not allow in a name\n",
             subject, shown, character, fault->character);
  }
}

bool IsForbiddenInName(char c) {
  return (c > 0 && c < 32) || c == '|' || IsWildcard(c);
}

bool IsWildcard(char c) {
  return c != 0 && strchr("*?<>\"", c) != nullptr;
}

size_t DirectoryLength(const char* path, const char* separators) {
  size_t length = 0;
  for (size_t i = 0; path[i] != 0; ++i) {
    if (strchr(separators, path[i]) != nullptr) length = i + 1;
  }
  return length;
}

size_t WindowsFolderLength(const char* path) {
  const size_t n = DirectoryLength(path, "\\/");
  return path[0] != 0 && path[1] == ':' && n < 2 ? 2 : n;
}

bool HasWildcards(const char* mask) {
  for (; *mask != 0; ++mask) {
    if (IsWildcard(*mask)) return true;
  }
  return false;
}

bool PrepareSearchExpression(const char* mask, char* out, size_t cap) {
  if (strcmp(mask, "*") == 0 || strcmp(mask, "*.*") == 0) mask = "*";
  const size_t n = strlen(mask);
  size_t o = 0;
  for (size_t i = 0; i < n; ++i) {
    if (o + 1 >= cap) return false;
    const char c = mask[i];
    if (c == '*' && i + 2 == n && mask[i + 1] == '.') {
      out[o++] = kDosStar;
      break;
    }
    if (c == '?') {
      out[o++] = kDosQm;
    } else if (c == '.' && (mask[i + 1] == '?' || mask[i + 1] == '*')) {
      out[o++] = kDosDot;
    } else {
      out[o++] = c;
    }
  }
  out[o] = 0;
  return true;
}

// Longest expression MatchesExpression takes: far beyond any path field.
static const size_t kMaxExpression = 1024;

// Adds to `states` the positions reached without taking a character, when
// the next character of the name is `next` (0 at the end of the name).
static void FollowEmptyMatches(const char* expression, size_t m, unsigned char* states, char next) {
  for (size_t i = 0; i < m; ++i) {
    if (!states[i]) continue;
    const char e = expression[i];
    if (e == '*' || e == kDosStar || (e == kDosQm && (next == '.' || next == 0)) ||
        (e == kDosDot && next == 0)) {
      states[i + 1] = 1;
    }
  }
}

// Bytes of the character that starts at `p`: a whole UTF-8 sequence, or a
// single byte where none starts.
static size_t CharacterLength(const char* p) {
  const unsigned char b = (unsigned char)p[0];
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < n; ++i) {
    if (((unsigned char)p[i] & 0xC0) != 0x80) return 1;
  }
  return n;
}

bool MatchesExpression(const char* expression, const char* name) {
  const size_t m = strlen(expression);
  if (m > kMaxExpression) return false;
  const char* last_period = strrchr(name, '.');
  unsigned char states[kMaxExpression + 1], next[kMaxExpression + 1];
  memset(states, 0, m + 1);
  states[0] = 1;
  for (const char* p = name;;) {
    const char c = *p;
    FollowEmptyMatches(expression, m, states, c);
    if (c == 0) return states[m] != 0;
    // Wildcards take whole characters, as Windows's do in UTF-16.
    const size_t length = CharacterLength(p);
    memset(next, 0, m + 1);
    bool alive = false;
    for (size_t i = 0; i < m; ++i) {
      if (!states[i]) continue;
      const char e = expression[i];
      size_t to = m + 1;  // none
      if (e == '*') {
        to = i;
      } else if (e == kDosStar) {
        if (c != '.' || p != last_period) to = i;
      } else if (e == kDosQm) {
        if (c != '.') to = i + 1;
      } else if (e == kDosDot) {
        if (c == '.') to = i + 1;
      } else if (length > 1) {
        if (i + length <= m && memcmp(expression + i, p, length) == 0) to = i + length;
      } else if (FoldCase(e) == FoldCase(c)) {
        to = i + 1;
      }
      if (to <= m) {
        next[to] = 1;
        alive = true;
      }
    }
    if (!alive) return false;
    memcpy(states, next, m + 1);
    p += length;
  }
}

const char* PathVariableAt(const char* text) {
  if (text[0] != '$') return nullptr;
  for (int kind = 0; kind < kPathVariableCount; ++kind) {
    const char* variable = PathVariableName(kind);
    if (strncmp(text, variable, strlen(variable)) == 0) return variable;
  }
  return nullptr;
}

const char* FindPathVariable(const char* text) {
  // The installer scans byte by byte, and so does this: a "$" is never the
  // second byte of a double-byte character.
  for (const char* p = strchr(text, '$'); p != nullptr; p = strchr(p + 1, '$')) {
    const char* variable = PathVariableAt(p);
    if (variable != nullptr) return variable;
  }
  return nullptr;
}

}  // namespace quib
