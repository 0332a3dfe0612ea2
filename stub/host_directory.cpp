#include "stub/host_directory.h"

#include <windows.h>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/registry_text.h"
#include "stub/text_search.h"
#include "stub/uninstall_entry.h"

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
  // A 32-bit Harbek writes its entry into the registry view of 32-bit
  // programs, which is the stub's own; a 64-bit Harbek into the 64-bit view,
  // which 64-bit Windows shows a 32-bit program only when asked
  // (KEY_WOW64_64KEY). 32-bit Windows ignores the flag and reads the one
  // view again; a Windows that refuses it leaves the proposal as it is.
  if (ReadRegistryText(HKEY_LOCAL_MACHINE, kHarbekEntryKey, "UninstallString", value) ||
      ReadRegistryText(HKEY_LOCAL_MACHINE, kHarbekEntryKey, "UninstallString", value,
                       KEY_WOW64_64KEY)) {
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
