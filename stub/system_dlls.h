// Loading DLLs from the system directory only. Windows looks for any DLL
// that is not one of its KnownDLLs in the program's own folder first, and a
// QUIBfile is often run from a Downloads folder where any web site can drop
// a DLL of a system DLL's name.
#ifndef QUIB_STUB_SYSTEM_DLLS_H_
#define QUIB_STUB_SYSTEM_DLLS_H_

#include <windows.h>

namespace quib {

// Restricts the search for every DLL that the process loads from now on,
// the system's own loads included, to the system directory, where the
// system offers that (SetDefaultDllDirectories, looked up at run time since
// older systems lack it). Returns 1 when restricted, 0 when not.
int RestrictDllSearch();

// Loads `name` (a bare file name) from the system directory by its full
// path; null when it cannot be loaded. `restricted` is what
// RestrictDllSearch returned: without the restriction, the DLLs it imports
// are looked for beside it first, not beside the program.
HMODULE LoadSystemDll(const char* name, int restricted);

}  // namespace quib

#endif  // QUIB_STUB_SYSTEM_DLLS_H_
