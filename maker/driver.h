// The maker's command line: one QUIBscript in, one QUIBfile out.
#ifndef QUIB_MAKER_DRIVER_H_
#define QUIB_MAKER_DRIVER_H_

namespace quib {

// Runs the maker for `argc`/`argv` as main receives them. Returns the exit
// code: 0 when the QUIBfile was written, 1 on any failure.
int RunMaker(int argc, char** argv);

}  // namespace quib

#endif  // QUIB_MAKER_DRIVER_H_
