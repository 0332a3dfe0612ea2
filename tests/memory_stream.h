// Streams over bytes in memory, for the disk that the maker's tests hold in
// memory (tests/memory_disk.h): the C library's stream functions work on
// them as on a file's. POSIX has fmemopen and open_memstream for them; on
// Windows an anonymous temporary file, deleted when its last handle
// closes, stands in (memory_stream_win32.cpp).
#ifndef QUIB_TESTS_MEMORY_STREAM_H_
#define QUIB_TESTS_MEMORY_STREAM_H_

#include <stdio.h>

#include <string>

namespace quib_test {

// What a stream holds or has written; owned by whoever opened the stream,
// and released with FreeStreamBytes once the stream is closed.
struct StreamBytes;

// Opens a stream, in binary mode, that reads a copy of `bytes` and cannot
// be written. Puts what it holds into `*held`. Returns null when the
// system has no room for it.
FILE* OpenBytesToRead(const std::string& bytes, StreamBytes** held);

// Opens an empty stream for binary writing; what is written to it can be
// read with WrittenBytes once the stream is closed. Puts what it holds
// into `*held`. Returns null when the system has no room for it.
FILE* OpenBytesToWrite(StreamBytes** held);

// What the stream of OpenBytesToWrite wrote before it was closed.
std::string WrittenBytes(const StreamBytes* held);

// Releases what a stream held, after it was closed; null does nothing.
void FreeStreamBytes(StreamBytes* held);

}  // namespace quib_test

#endif  // QUIB_TESTS_MEMORY_STREAM_H_
