#include "stub/path_variables.h"

#include "format/path_variables.h"
#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/path_environment.h"

namespace quib {

char* g_install_dir_reference = nullptr;

namespace {

const char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The install directory at this moment; empty before one was recorded.
const char* InstallDir() {
  return g_install_dir_reference != nullptr ? g_install_dir_reference : "";
}

// Appends the value of $VISDIR or $DSPDIR (settings-file key `key`) at
// `*len` of `out`.
void AppendHostDir(char* out, size_t cap, size_t* len, const char* key) {
  const char* install_dir = InstallDir();
  char ini_path[kPathFieldSize];
  JoinText(ini_path, sizeof(ini_path), install_dir, "\\harbek.ini");

  const size_t start = *len;
  size_t room = cap - start;
  if (room > kPathFieldSize) room = kPathFieldSize;
  uint32_t got = ReadSettingsText("Harbek", key, "", out + start, (uint32_t)room, ini_path);
  if (got >= room) got = room > 0 ? (uint32_t)(room - 1) : 0;
  *len = start + got;
  out[*len] = 0;
  if (got == 0) *len = AppendTexts(out, cap, *len, install_dir, "\\Plugins", nullptr);
  if (*len > start && out[*len - 1] == '\\') out[--*len] = 0;
}

// 1 when `text` begins with every character of `name`.
int StartsWith(const char* text, const char* name) {
  for (; *name != 0; ++name, ++text) {
    if (*text != *name) return 0;
  }
  return 1;
}

// Appends the value of the path variable of kind `kind`. Each value but the
// host's directories is one text, appended in one place; a system
// directory whose call fails appends nothing.
void AppendValue(char* out, size_t cap, size_t* len, int kind) {
  if (kind == kVisDirVariable || kind == kDspDirVariable) {
    AppendHostDir(out, cap, len, kind == kVisDirVariable ? "VISDir" : "DSPDir");
    return;
  }
  char buf[kPathFieldSize];
  const char* value = buf;
  if (kind == kProgramFilesVariable) {
    if (!ReadProgramFilesValue(buf)) value = "C:\\Program Files";
  } else if (kind == kDesktopVariable) {
    if (!ReadUserRegistryText(kShellFoldersKey, "Desktop", buf)) value = "C:\\";
  } else if (kind == kInstallDirVariable) {
    value = InstallDir();
  } else {
    const uint32_t n = kind == kWindowsDirVariable ? ReadWindowsDir(buf, sizeof(buf))
                                                   : ReadSystemDir(buf, sizeof(buf));
    if (n == 0 || n >= sizeof(buf)) return;
    buf[n] = 0;
  }
  AppendText(out, cap, len, value);
}

}  // namespace

int ExpandPathVariables(char* out, size_t cap, const char* input) {
  if (cap == 0) return 0;
  int replaced = 0;
  size_t len = 0;
  out[0] = 0;
  const char* p = input;
  while (*p != 0) {
    int match = -1;
    const char* name = kPathVariableNames;
    if (*p == '$') {
      for (int i = 0; i < kPathVariableCount && match < 0; ++i) {
        if (StartsWith(p, name)) {
          match = i;
        } else {
          while (*name++ != 0) {
          }
        }
      }
    }
    if (match < 0) {
      // Ordinary text, and a "$" that starts no name, go over one byte.
      if (len + 1 < cap) out[len++] = *p;
      ++p;
      continue;
    }
    AppendValue(out, cap, &len, match);
    while (*name++ != 0) ++p;
    replaced = 1;
  }
  out[len] = 0;
  return replaced;
}

}  // namespace quib
