// Reading one text value from the registry, as every lookup of the installer
// does: REG_SZ only, and no more than a path field holds.
#ifndef QUIB_STUB_REGISTRY_TEXT_H_
#define QUIB_STUB_REGISTRY_TEXT_H_

#include <windows.h>

namespace quib {

// Reads the REG_SZ `value` of `root`\`key` into `buf` (260 bytes), in the
// registry view that `view` asks for (0: the program's own; on 64-bit
// Windows KEY_WOW64_64KEY opens the 64-bit one). Returns 1 when `buf`
// holds it, terminated; 0 when the key or value is missing, of another type
// or longer than 259 characters, or the key cannot be opened that way.
int ReadRegistryText(HKEY root, const char* key, const char* value, char* buf, REGSAM view = 0);

// Reads the Program Files directory that Windows records (ProgramFilesDir
// under HKEY_LOCAL_MACHINE's CurrentVersion key) into `buf`, as
// ReadRegistryText does.
int ReadProgramFilesDir(char* buf);

}  // namespace quib

#endif  // QUIB_STUB_REGISTRY_TEXT_H_
