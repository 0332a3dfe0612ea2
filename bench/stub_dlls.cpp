// Linked into the second installer baseline: one function of each DLL that
// the installer stub imports, so that the baseline loads the same DLLs at
// start-up as the stub does. Nothing calls them. Keep this list equal to
// the stub's imports (i686-w64-mingw32-objdump -p quibstub.exe); comctl32,
// which the stub loads itself once it runs, is none of them.
#include <windows.h>
#include <shlobj.h>

extern "C" {

// Addresses only; the linker keeps this object whole, with its imports.
extern const void* const kStubDllFunctions[];
const void* const kStubDllFunctions[] = {
    reinterpret_cast<const void*>(&RegOpenKeyExA),       // advapi32
    reinterpret_cast<const void*>(&SHBrowseForFolderA),  // shell32
    reinterpret_cast<const void*>(&MessageBoxA),         // user32
};

}  // extern "C"
