// InflateStream on zlib's one-shot uncompress, with zlib's memory for its
// state and window taken through AllocateBlock (zlib built with MY_ZCALLOC).
#include "stub/inflate.h"

#include <zlib.h>

#include "stub/stub_memory.h"

// zlib's allocator for builds with MY_ZCALLOC: `items` times `size` bytes,
// or null when that does not fit in 32 bits or there is no memory.
extern "C" voidpf zcalloc(voidpf, unsigned items, unsigned size) {
  if (size != 0 && items > 0xFFFFFFFFu / size) return Z_NULL;
  return quib::AllocateBlock((size_t)items * size);
}

// Releases a block that zcalloc gave.
extern "C" void zcfree(voidpf, voidpf block) {
  quib::ReleaseBlock(block);
}

namespace quib {

int InflateStream(unsigned char* out, uint32_t* out_size, const unsigned char* in,
                  uint32_t in_size) {
  uLongf length = *out_size;
  const int rc = uncompress(out, &length, in, in_size);
  if (rc == Z_MEM_ERROR) return kInflateNoMemory;
  if (rc != Z_OK) return kInflateDamaged;
  *out_size = (uint32_t)length;
  return kInflateOk;
}

}  // namespace quib
