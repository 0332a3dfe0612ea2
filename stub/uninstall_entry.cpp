#include "stub/uninstall_entry.h"

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/package.h"

namespace quib {

const char kUnnamedPackage[] = "Unnamed package";
const char kHarbekEntryKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Harbek";
static_assert(sizeof(kHarbekEntryKey) - sizeof("Harbek") + sizeof("QUIB.") - 1 == kEntryNameAt,
              "the entry's name follows \"QUIB.\" where Harbek's key has \"Harbek\"");

namespace {

// The value that holds the entry's copy of the record.
const char kRecordValue[] = "QUIBRecord";

// The entry's other values, in the order that WriteEntryValues sets them:
// five texts, then two numbers and the number of the size before them.
const char kValueNames[] =
    "QuietUninstallString\0UninstallString\0DisplayIcon\0DisplayName\0InstallLocation\0"
    "EstimatedSize\0NoModify\0NoRepair";

}  // namespace

DWORD OpenEntry(UninstallEntry* entry, const char* dir) {
  char* const key = entry->key_path;
  // "...\Uninstall\" of Harbek's key, then "QUIB." and the entry's name:
  // the Name with each character that a key or a file name cannot hold
  // made "_".
  size_t len = 0;
  AppendText(key, sizeof(kHarbekEntryKey) - 6, &len, kHarbekEntryKey);
  const char* const name = g_package.name;
  AppendTexts(key, kPathFieldSize, len, "QUIB.", *name != 0 ? name : kUnnamedPackage, nullptr);
  char* const entry_name = key + kEntryNameAt;
  for (char* c = entry_name; *c != 0; ++c) {
    for (const char* bad = "\\/:*?\"<>|"; *bad != 0; ++bad) {
      if (*c == *bad) *c = '_';
    }
    if ((unsigned char)*c < ' ') *c = '_';
  }
  entry->disposition = 0;
  // Cut, it would name another file.
  if (AppendTexts(entry->uninstaller, kPathFieldSize, 0, dir, "Uninstall ", entry_name, ".exe",
                  nullptr) >= kPathFieldSize - 1) {
    return ERROR_FILENAME_EXCED_RANGE;
  }
  DWORD error = 0;
  for (int user = 0; user < 2; ++user) {
    entry->root = user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    error = (DWORD)RegCreateKeyExA(entry->root, key, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                                   nullptr, &entry->key, &entry->disposition);
    if (error == 0) break;
  }
  return error;
}

DWORD WriteEntryValues(HKEY key, const char* display_name, const char* install_dir,
                       const char* uninstaller, uint32_t kib, const unsigned char* record,
                       uint32_t size) {
  // "PATH" /quiet, cut to "PATH" and then to PATH as the values go.
  char command[kPathFieldSize + 16];
  const size_t len =
      AppendTexts(command, sizeof(command), 0, "\"", uninstaller, "\" /quiet", nullptr);
  const char* const texts[] = {command, command, command + 1, display_name, install_dir};
  const DWORD numbers[] = {kib, 1, 1};
  const char* value = kValueNames;
  DWORD error = (DWORD)RegSetValueExA(key, kRecordValue, 0, REG_BINARY, record, size);
  for (int i = 0; i < 8; ++i) {
    if (i == 1) command[len - 7] = 0;
    if (i == 2) command[len - 8] = 0;
    const BYTE* data = reinterpret_cast<const BYTE*>(i < 5 ? texts[i] : nullptr);
    DWORD type = REG_SZ;
    DWORD n = 4;
    if (data != nullptr) {
      n = (DWORD)BoundedLength(texts[i], sizeof(command)) + 1;
    } else {
      data = reinterpret_cast<const BYTE*>(&numbers[i - 5]);
      type = REG_DWORD;
    }
    error |= (DWORD)RegSetValueExA(key, value, 0, type, data, n);
    value += BoundedLength(value, sizeof(kValueNames)) + 1;
  }
  return error;
}

unsigned char* ReadEntryRecord(HKEY key, uint32_t* size) {
  DWORD type = 0;
  DWORD n = 0;
  if (RegQueryValueExA(key, kRecordValue, nullptr, &type, nullptr, &n) != ERROR_SUCCESS ||
      type != REG_BINARY || n > kMaxInstallMemory) {
    return nullptr;
  }
  // Room for a copy to compare it with, and a byte more to tell a longer
  // one.
  unsigned char* const block = static_cast<unsigned char*>(GlobalAlloc(GMEM_FIXED, 2 * n + 1));
  if (block == nullptr ||
      RegQueryValueExA(key, kRecordValue, nullptr, nullptr, block, &n) != ERROR_SUCCESS) {
    return nullptr;
  }
  *size = n;
  return block;
}

}  // namespace quib
