// The installer's exit codes: those of the Windows Installer, which every
// deployment tool already reads.
#ifndef QUIB_STUB_EXIT_CODES_H_
#define QUIB_STUB_EXIT_CODES_H_

namespace quib {

const unsigned kExitInstalled = 0;     // installed; files the user ignored are skipped
const unsigned kExitNoMemory = 8;      // ERROR_NOT_ENOUGH_MEMORY: "Error allocating memory."
const unsigned kExitCancelled = 1602;  // ERROR_INSTALL_USEREXIT: cancelled before installing
const unsigned kExitFailed = 1603;     // ERROR_INSTALL_FAILURE: a file could not be placed
const unsigned kExitDamaged = 1620;    // ERROR_INSTALL_PACKAGE_INVALID: damaged package

}  // namespace quib

#endif  // QUIB_STUB_EXIT_CODES_H_
