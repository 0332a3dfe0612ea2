/*
 * Backs the block functions with malloc; free itself ignores null.
 */
#include "stub/stub_memory.h"

#include <stdlib.h>

namespace quib {

void* AllocateBlock(size_t size) {
  return malloc(size);
}

void ReleaseBlock(void* block) {
  free(block);
}

}  // namespace quib
