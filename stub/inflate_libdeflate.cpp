// InflateStream on libdeflate's whole-buffer zlib decompressor. The
// decompressor (about 10 KB of decode tables) is allocated on first use and
// kept for the rest of the process, as the package's other blocks are.
#include "stub/inflate.h"

#include <libdeflate.h>

#include "stub/stub_memory.h"

namespace quib {

namespace {

libdeflate_decompressor* g_decompressor;

}  // namespace

int InflateStream(unsigned char* out, uint32_t* out_size, const unsigned char* in,
                  uint32_t in_size) {
  if (g_decompressor == nullptr) {
    libdeflate_set_memory_allocator(AllocateBlock, ReleaseBlock);
    g_decompressor = libdeflate_alloc_decompressor();
    if (g_decompressor == nullptr) return kInflateNoMemory;
  }
  size_t length = 0;
  if (libdeflate_zlib_decompress(g_decompressor, in, in_size, out, *out_size, &length) !=
      LIBDEFLATE_SUCCESS) {
    return kInflateDamaged;
  }
  *out_size = (uint32_t)length;
  return kInflateOk;
}

}  // namespace quib
