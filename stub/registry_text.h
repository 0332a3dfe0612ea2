// Reading one text value from the registry, as every lookup of the installer
// does: REG_SZ only, and no more than a path field holds.
#ifndef QUIB_STUB_REGISTRY_TEXT_H_
#define QUIB_STUB_REGISTRY_TEXT_H_

#include <windows.h>

namespace quib {

// Reads the REG_SZ `value` of `root`\`key` into `buf` (260 bytes). Returns 1
// when `buf` holds it, terminated; 0 when the key or value is missing, of
// another type or longer than 259 characters.
int ReadRegistryText(HKEY root, const char* key, const char* value, char* buf);

// Reads the Program Files directory that Windows records (ProgramFilesDir
// under HKEY_LOCAL_MACHINE's CurrentVersion key) into `buf`, as
// ReadRegistryText does.
int ReadProgramFilesDir(char* buf);

}  // namespace quib

#endif  // QUIB_STUB_REGISTRY_TEXT_H_
