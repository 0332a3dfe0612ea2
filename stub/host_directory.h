// Where the host application Harbek lives, as far as the registry tells.
#ifndef QUIB_STUB_HOST_DIRECTORY_H_
#define QUIB_STUB_HOST_DIRECTORY_H_

namespace quib {

// Proposes the host directory in `dir` (capacity 260, holding the proposal
// so far): the Program Files directory with "\Harbek", then, when Harbek's
// uninstaller is registered, the directory of its UninstallString instead,
// looked up in the registry's 32-bit view, and when it is not there in the
// 64-bit view. Values that are missing, not REG_SZ or do not fit leave the
// proposal as it was.
void DetectHostDirectory(char* dir);

}  // namespace quib

#endif  // QUIB_STUB_HOST_DIRECTORY_H_
