// The uninstall entry of a package, through which Settings, Control
// Panel, winget and deployment tools find what a QUIBfile installed, and
// the uninstaller it names. One entry a Name: under
// SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QUIB.<name>, in
// HKEY_LOCAL_MACHINE when the run may write there, else in
// HKEY_CURRENT_USER; the uninstaller, "Uninstall <name>.exe", in the
// install directory. <name> is the package's Name with each character that
// a key or a file name cannot hold made "_", or "Unnamed package" for an
// empty Name.
#ifndef QUIB_STUB_UNINSTALL_ENTRY_H_
#define QUIB_STUB_UNINSTALL_ENTRY_H_

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#include "format/quib_format.h"

namespace quib {

// The Name that an entry shows for an empty one.
extern const char kUnnamedPackage[];

// The key of Harbek's uninstall entry, which the start-up reads; the
// entries' key is its beginning.
extern const char kHarbekEntryKey[];

// Where the entry's name begins in its key's path: behind
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QUIB.".
const size_t kEntryNameAt = 57;

// The uninstall entry of the package in g_package: its key's path, with
// the entry's name at kEntryNameAt; the path of its uninstaller; the root
// it opened under and the open key, and whether opening it made it
// (REG_CREATED_NEW_KEY) or found it.
struct UninstallEntry {
  char key_path[kPathFieldSize];
  char uninstaller[kPathFieldSize];
  HKEY root;
  HKEY key;
  DWORD disposition;
};

// Names the entry of the package in g_package, as the header tells, and
// its uninstaller in the install directory `dir` (ending with a backslash),
// then opens the entry (creating it when missing) for reading and setting
// its values: under HKEY_LOCAL_MACHINE, or where that refuses, under
// HKEY_CURRENT_USER. Returns 0; ERROR_FILENAME_EXCED_RANGE, opening
// nothing, when the uninstaller's path does not fit (it then holds what
// fitted); or the Windows error of the user's root when neither opens.
// `disposition` is 0 unless the entry opened.
DWORD OpenEntry(UninstallEntry* entry, const char* dir);

// Sets the entry's values: DisplayName `display_name`, InstallLocation
// `install_dir`, UninstallString, QuietUninstallString (with /quiet) and
// DisplayIcon from the path `uninstaller`, EstimatedSize `kib`, NoModify
// and NoRepair 1, and QUIBRecord, the `size` bytes of the record at
// `record`. Returns 0, or a Windows error when a value could not be set.
DWORD WriteEntryValues(HKEY key, const char* display_name, const char* install_dir,
                       const char* uninstaller, uint32_t kib, const unsigned char* record,
                       uint32_t size);

// The entry's copy of the record, in a block from GlobalAlloc of twice its
// length and one byte more, its length in `*size`; null when the entry has
// none of type REG_BINARY (or no memory for it).
unsigned char* ReadEntryRecord(HKEY key, uint32_t* size);

}  // namespace quib

#endif  // QUIB_STUB_UNINSTALL_ENTRY_H_
