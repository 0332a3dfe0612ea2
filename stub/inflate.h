// The installer stub's inflater: one zlib stream (two-byte header, deflate
// data, Adler-32 of the inflated bytes) inflated whole into a buffer, in one
// call. The build links one of two implementations (inflate_libdeflate.cpp,
// inflate_zlib.cpp); both give the same verdict and the same bytes.
#ifndef QUIB_STUB_INFLATE_H_
#define QUIB_STUB_INFLATE_H_

#include <stdint.h>

namespace quib {

// Results of InflateStream.
const int kInflateOk = 0;
const int kInflateDamaged = 1;   // a damaged stream, or one that needs more room
const int kInflateNoMemory = 2;  // no memory for the inflater's own state

// Inflates the zlib stream of `in_size` bytes at `in` into `out`, which has
// room for `*out_size` bytes (a valid block even when that is 0). Returns
// kInflateOk only when the stream ended properly, its Adler-32 matched and
// every inflated byte fitted; `*out_size` is then the count of inflated
// bytes, and bytes behind the stream's end are ignored. On any other result
// `*out_size` is unchanged and the bytes in `out` are undefined.
int InflateStream(unsigned char* out, uint32_t* out_size, const unsigned char* in,
                  uint32_t in_size);

}  // namespace quib

#endif  // QUIB_STUB_INFLATE_H_
