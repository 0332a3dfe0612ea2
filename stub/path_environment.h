// What the path variables read from the machine that the installer runs
// on: the registry's directories, the host's settings file and the system's
// directories, each through a call that stands for the Win32 API's own. The installer's own reads
// are the Win32 API's (path_environment_win32.cpp); the fuzz targets link a machine held in memory
// instead (fuzz/stub_environment.cpp), so that the expansion runs natively on any input.
#ifndef QUIB_STUB_PATH_ENVIRONMENT_H_
#define QUIB_STUB_PATH_ENVIRONMENT_H_

#include <stdint.h>

namespace quib {

// Reads the Program Files directory that Windows records into `buf` (260
// bytes). Returns 1 when `buf` holds it, terminated; 0 when it is missing or
// longer than 259 characters.
int ReadProgramFilesValue(char* buf);

// Reads the REG_SZ `value` of HKEY_CURRENT_USER\`key` into `buf` (260
// bytes), as ReadRegistryText (stub/registry_text.h) does: returns 1 when
// `buf` holds it, terminated; 0 when it is missing, of another type or
// longer than 259 characters.
int ReadUserRegistryText(const char* key, const char* value, char* buf);

// Reads the setting `key` of the section `section` of the settings file
// `path` into `out` (`room` bytes, at least 1) as GetPrivateProfileStringA
// does: `fallback` when the setting is missing, cut at `room - 1`
// characters, always terminated. Returns the number of characters copied.
uint32_t ReadSettingsText(const char* section, const char* key, const char* fallback, char* out,
                          uint32_t room, const char* path);

// Puts the Windows directory into `buf` (`cap` bytes) as
// GetWindowsDirectoryA does: returns its length when it fits with its zero
// byte, else a number of at least `cap`; 0 when it cannot be had.
uint32_t ReadWindowsDir(char* buf, uint32_t cap);

// The system directory likewise, as GetSystemDirectoryA gives it.
uint32_t ReadSystemDir(char* buf, uint32_t cap);

}  // namespace quib

#endif  // QUIB_STUB_PATH_ENVIRONMENT_H_
