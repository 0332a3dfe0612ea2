// Test helper: loads one DLL by its bare name, by the search order that
// Windows gives any program that changes nothing, to show that a planted
// DLL beside the program is found.
//
//   load_dll.exe NAME
//
// Exit code 0 when the DLL was loaded, 1 when not.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  return LoadLibraryA(argv[1]) != nullptr ? 0 : 1;
}
