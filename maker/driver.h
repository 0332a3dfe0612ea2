// The maker's command line: one QUIBscript in, one QUIBfile out; or a look
// inside a QUIBfile (quibfile_commands.h).
#ifndef QUIB_MAKER_DRIVER_H_
#define QUIB_MAKER_DRIVER_H_

namespace quib {

// Runs the maker for `argc`/`argv` as main receives them (maker_options.h).
// Returns the exit code: 0 when the QUIBfile was written (or listed,
// found whole, extracted), 1 on any failure.
int RunMaker(int argc, char** argv);

}  // namespace quib

#endif  // QUIB_MAKER_DRIVER_H_
