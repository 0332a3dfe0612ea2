// The whole package checked before anything of it is placed: a package that
// a download or a disk damaged anywhere installs nothing at all.
#ifndef QUIB_STUB_PACKAGE_CHECK_H_
#define QUIB_STUB_PACKAGE_CHECK_H_

namespace quib {

// Inflates every file of g_package and checks its stream (whole, with its
// Adler-32, within the recorded size) before anything is created or changed
// on disk. A damaged stream or a block that cannot be allocated ends the
// run as InflateFile does. Keeps the inflated bytes of files in their
// entries (`inflated`) for placing, in package order, while all that it
// keeps stays within kMaxInstallMemory; the bytes of the others are
// released and inflated again when placed. Each entry's uncompressed size
// becomes the count of bytes that its stream inflated to. A later call
// keeps what an earlier one kept, as it is, and checks the others again.
void CheckPackage();

}  // namespace quib

#endif  // QUIB_STUB_PACKAGE_CHECK_H_
