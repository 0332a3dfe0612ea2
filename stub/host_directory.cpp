#include "stub/host_directory.h"

#include <windows.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/registry_text.h"
#include "stub/text_search.h"

namespace quib {

void DetectHostDirectory(char* dir) {
  char value[kPathFieldSize];
  if (ReadProgramFilesDir(value)) {
    size_t n = BoundedLength(value, sizeof(value));
    if (n > 0 && value[n - 1] == '\\') value[--n] = 0;
    // A Program Files directory too long to take "\Harbek" would give a
    // proposal cut in the middle of a name: keep the default instead.
    static const char kHost[] = "\\Harbek";
    if (n + sizeof(kHost) <= kPathFieldSize) {
      JoinText(dir, kPathFieldSize, value, kHost);
    }
  }
  if (ReadRegistryText(HKEY_LOCAL_MACHINE,
                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Harbek",
                       "UninstallString", value)) {
    const int last = FindLastBackslash(value);
    if (last >= 0) {
      value[last] = 0;
      const char* rest = value;
      while (*rest == ' ' || *rest == '"') ++rest;
      size_t len = 0;
      dir[0] = 0;
      AppendText(dir, kPathFieldSize, &len, rest);
    }
  }
}

}  // namespace quib
