#include "maker/extract_paths.h"

#include <string.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "maker/name_rules.h"
#include "maker/package_text.h"

namespace quib {

// The ASCII letter `c` in upper case.
static char Upper(char c) {
  return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

bool IsDeviceName(const char* name, size_t length) {
  // The part before the first period, without its trailing blanks.
  size_t base = 0;
  while (base < length && name[base] != '.') ++base;
  while (base > 0 && name[base - 1] == ' ') --base;
  char upper[5] = {0};
  if (base < 3 || base > 4) return false;
  for (size_t i = 0; i < base; ++i) upper[i] = Upper(name[i]);
  if (base == 3) {
    return strcmp(upper, "CON") == 0 || strcmp(upper, "PRN") == 0 || strcmp(upper, "AUX") == 0 ||
           strcmp(upper, "NUL") == 0;
  }
  return (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) && upper[3] >= '1' &&
         upper[3] <= '9';
}

// Copies `n` bytes at `text` into `part` (capacity `cap`), cut to fit.
static void SetPart(char* part, size_t cap, const char* text, size_t n) {
  if (cap == 0) return;
  if (n >= cap) n = cap - 1;
  memcpy(part, text, n);
  part[n] = 0;
}

// Checks the name of `n` bytes at `name` and appends what Windows keeps of
// it, behind a "/" unless it comes first, to `out` (length `*len`,
// capacity `cap`). Returns kExtractOk, with nothing appended for an empty
// name and for "."; or a refusal.
static int AppendName(const char* name, size_t n, char* out, size_t cap, size_t* len, char* part,
                      size_t part_cap) {
  if (n == 0) return kExtractOk;
  for (size_t i = 0; i < n; ++i) {
    if (IsForbiddenInName(name[i]) || name[i] == ':') {
      SetPart(part, part_cap, name + i, 1);
      return kExtractForbidden;
    }
  }
  size_t kept = n;
  while (kept > 0 && (name[kept - 1] == '.' || name[kept - 1] == ' ')) --kept;
  if (kept == 0) {
    if (n == 1 && name[0] == '.') return kExtractOk;
    SetPart(part, part_cap, name, n);
    size_t periods = 0;
    while (periods < n && name[periods] == '.') ++periods;
    // ".." with blanks behind it is still the folder above.
    size_t blanks = periods;
    while (blanks < n && name[blanks] == ' ') ++blanks;
    return periods == 2 && blanks == n ? kExtractParent : kExtractEmptyName;
  }
  if (IsDeviceName(name, kept)) {
    SetPart(part, part_cap, name, n);
    return kExtractDevice;
  }
  const size_t separator = *len > 0 ? 1 : 0;
  if (*len + separator + kept >= cap) return kExtractTooLong;
  if (separator) out[(*len)++] = '/';
  memcpy(out + *len, name, kept);
  *len += kept;
  out[*len] = 0;
  return kExtractOk;
}

int ExtractPath(unsigned code_page, const char* stored, char* out, size_t cap, char* part,
                size_t part_cap) {
  if (part_cap > 0) part[0] = 0;
  if (cap > 0) out[0] = 0;
  char utf8[kExtractPathSize];
  if (PackageTextToUtf8(code_page, stored, utf8, sizeof(utf8)) != 0) return kExtractNotText;
  size_t len = 0;
  const char* rest = utf8;
  char drive[] = "drive-?";
  const char* folder = nullptr;
  if (((utf8[0] >= 'A' && utf8[0] <= 'Z') || (utf8[0] >= 'a' && utf8[0] <= 'z')) &&
      utf8[1] == ':') {
    drive[6] = Upper(utf8[0]);
    folder = drive;
    rest = utf8 + 2;
  } else if (utf8[0] == '\\' || utf8[0] == '/') {
    folder = "install-drive";
  }
  int rc = kExtractOk;
  for (const char* p = rest; rc == kExtractOk;) {
    const char* end = p;
    while (*end != 0 && *end != '\\' && *end != '/') ++end;
    rc = AppendName(p, (size_t)(end - p), out, cap, &len, part, part_cap);
    if (*end == 0) break;
    p = end + 1;
  }
  if (rc == kExtractOk && len == 0) rc = kExtractNoName;
  if (rc == kExtractOk && folder != nullptr) {
    // The folder goes in front of what the names left.
    const size_t f = strlen(folder);
    if (f + 1 + len >= cap) {
      rc = kExtractTooLong;
    } else {
      memmove(out + f + 1, out, len + 1);
      memcpy(out, folder, f);
      out[f] = '/';
    }
  }
  if (rc != kExtractOk && cap > 0) out[0] = 0;
  return rc;
}

}  // namespace quib
