// Memory for the inflaters' own state: the stub has no C runtime, so the
// libraries' allocator hooks come here, to GlobalAlloc on Windows
// (stub_memory_win32.cpp) and to malloc where the inflaters are fuzzed
// (stub_memory_posix.cpp).
#ifndef QUIB_STUB_STUB_MEMORY_H_
#define QUIB_STUB_STUB_MEMORY_H_

#include <stddef.h>

namespace quib {

// A block of `size` bytes, not zero-filled, or null when there is no memory.
void* AllocateBlock(size_t size);

// Releases a block that AllocateBlock gave; null is ignored.
void ReleaseBlock(void* block);

}  // namespace quib

#endif  // QUIB_STUB_STUB_MEMORY_H_
