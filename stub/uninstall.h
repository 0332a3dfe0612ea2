// The uninstaller: a QUIBfile whose package data are an uninstall record
// (format/uninstall_record.h), which the installer writes beside the files
// it placed and names in the package's uninstall entry.
#ifndef QUIB_STUB_UNINSTALL_H_
#define QUIB_STUB_UNINSTALL_H_

namespace quib {

// Runs the removal of the record in g_package, and ends the run, but for a
// record that its entry does not vouch for, which returns:
// - asks "Remove NAME from DIR?" unless unattended or elevated (the run
//   before asked); No ends it with 1602;
// - goes on elevated where the install directory needs it, as an install
//   does (EnsureInstallRights);
// - opens the entry as the installer does (the machine's where this run
//   may write it, else the user's) and returns, removing nothing, unless
//   the entry's copy of the record is this file's record byte for byte:
//   the entry lies where only those who may change the installed files
//   write, the uninstaller's directory perhaps not;
// - removes the record's files, last created first, each as a file that
//   cannot be placed is asked about (abort ends the run with 1603); one
//   on the way through a link or junction stays;
// - deletes the entry, moves this file into the temporary directory to be
//   deleted when Windows starts next, and removes the record's directories
//   that are empty, deepest first;
// - ends with 0. The log tells each path removed or left, and why.
void RunUninstall();

}  // namespace quib

#endif  // QUIB_STUB_UNINSTALL_H_
