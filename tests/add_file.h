// The tests' way to enter one file into a maker's file table, without the
// script reader's queue: each step of maker/file_table.h in turn.
#ifndef QUIB_TESTS_ADD_FILE_H_
#define QUIB_TESTS_ADD_FILE_H_

#include "maker/file_table.h"

namespace quib_test {

// Opens, reads, compresses and enters the file at `path` on `disk` at
// once, as the steps of file_table.h do. Returns 0 when the entry was
// appended; 1 when the file was refused, after printing why, except for a
// stored name longer than kMaxNameLength - 1 characters, which is refused
// with nothing on standard output. When the array cannot grow it prints
// "Call to malloc() failed! - exiting!" and ends the program with exit
// code 1.
int AddFile(quib::FileTable* table, const quib::MakerDisk* disk, const char* path,
            const char* out_path);

}  // namespace quib_test

#endif  // QUIB_TESTS_ADD_FILE_H_
