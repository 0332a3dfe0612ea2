/*
 * Takes blocks as GMEM_FIXED, whose handle is itself the address.
 */
#include "stub/stub_memory.h"

#include <windows.h>

namespace quib {

void* AllocateBlock(size_t size) {
  return GlobalAlloc(GMEM_FIXED, size);
}

void ReleaseBlock(void* block) {
  if (block != nullptr) GlobalFree(block);
}

}  // namespace quib
