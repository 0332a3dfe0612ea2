// Entry point of the installer stub. The stub links no C runtime: the
// linker starts it here, and it ends through ExitProcess.
#include <windows.h>

extern "C" void __stdcall StubEntry() {
  // The installer itself comes in later; for now the stub is a well-formed
  // GUI program that ends cleanly with exit code 0.
  ExitProcess(0);
}
