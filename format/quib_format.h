// The QUIBfile layout as both programs see it: the installer stub's image,
// then the package data at kPackageOffset. Every integer in the package data
// is 32 bits, little-endian; every fixed text field is zero-padded.
#ifndef QUIB_FORMAT_QUIB_FORMAT_H_
#define QUIB_FORMAT_QUIB_FORMAT_H_

// Length of the stub image and file offset of the package data: set once,
// in CMakeLists.txt, for every program and for the step that pads the stub
// to it.
#ifndef QUIB_PACKAGE_OFFSET
#error "QUIB_PACKAGE_OFFSET comes from the build: see CMakeLists.txt"
#endif

namespace quib {

// File offset of the package data; equal to the stub image's length.
const unsigned kPackageOffset = QUIB_PACKAGE_OFFSET;

// The eight magic bytes at the package offset; not zero-terminated on disk.
const char kMagic[] = "QUIBFILE";
const unsigned kMagicSize = 8;

// Widths of the fixed text fields, terminating zero byte included.
const unsigned kTextFieldSize = 128;     // Name, Text
const unsigned kPathFieldSize = 260;     // default install directory, stored name
const unsigned kCommandListSize = 2080;  // the "|"-separated post-install commands

// Largest name length and command list length, both counting the
// terminating zero byte: the maker stores no longer name (output path and
// file name together) and the installer accepts none.
const unsigned kMaxNameLength = kPathFieldSize;
const unsigned kMaxCommandListLength = kCommandListSize;

// The most memory that installing one package may take: the installer holds
// all of its compressed data from start to end and inflates each file into
// one block of its own, so the compressed data together with the largest
// file must fit in it. Both makers refuse a file that would take a package
// beyond it. Well below what the 32-bit installer and the 32-bit maker can
// allocate (docs/performance.md). The installer's package check keeps
// inflated files for placing up to as much again (stub/package_check.h).
const unsigned kMaxInstallMemory = 512u * 1024 * 1024;

// Separator written in front of every post-install command.
const char kCommandSeparator = '|';

}  // namespace quib

#endif  // QUIB_FORMAT_QUIB_FORMAT_H_
