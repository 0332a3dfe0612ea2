// libFuzzer target for one of the stub's inflaters (InflateStream, linked
// from stub/inflate_libdeflate.cpp or stub/inflate_zlib.cpp by the build):
// each input is a zlib stream behind one selector byte, inflated both by the
// inflater and by the system's zlib `uncompress` into the same room. Both
// must accept or both refuse, and when both accept they must give the same
// bytes. The selector picks the room: the stream's inflated length exactly
// (for a stream that uncompress refuses: the most it could inflate to), one
// byte less, some bytes more, or none.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "stub/inflate.h"

namespace {

using namespace quib;

// Inputs are at most 4 KB (libFuzzer's default), which inflate to at most
// about 4.2 MB; longer outputs are passed over.
const uLongf kMaxOutput = 8u << 20;

// Stops the run with `what`.
void Fail(const char* what) {
  fprintf(stderr, "inflater and uncompress disagree: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const unsigned selector = data[0];
  const unsigned char* stream = data + 1;
  const uLong stream_size = (uLong)(size - 1);

  static unsigned char* reference = static_cast<unsigned char*>(malloc(kMaxOutput));
  uLongf full = kMaxOutput;
  const int probe = uncompress(reference, &full, stream, stream_size);
  if (probe == Z_BUF_ERROR && full == kMaxOutput) return 0;
  // A refused stream gets room for the most that its deflate data could
  // give (258 bytes for each of its bits), so that only the stream itself
  // can make the inflater refuse it.
  if (probe != Z_OK) full = stream_size * 8 * 258 < kMaxOutput ? stream_size * 8 * 258 : kMaxOutput;

  uLongf room = full;
  switch (selector % 4) {
    case 1:
      room = full > 0 ? full - 1 : 0;
      break;
    case 2:
      room = full + 1 + selector / 4;
      break;
    case 3:
      room = 0;
      break;
  }

  uLongf want = room;
  const int want_rc = uncompress(reference, &want, stream, stream_size);
  // Exactly the room, so that AddressSanitizer sees a byte written past it
  // (a valid pointer even for no room); a room above 1 MB, which only a
  // refused stream gets, in a block kept for them, so that each of those
  // runs does not map megabytes anew.
  static unsigned char* large_room = static_cast<unsigned char*>(malloc(kMaxOutput));
  const int exact = room <= (1u << 20);
  unsigned char* out =
      exact ? static_cast<unsigned char*>(malloc(room > 0 ? room : 1)) : large_room;
  uint32_t got = (uint32_t)room;
  const int got_rc = InflateStream(out, &got, stream, (uint32_t)stream_size);

  if (got_rc == kInflateNoMemory) Fail("the inflater found no memory");
  if ((want_rc == Z_OK) != (got_rc == kInflateOk)) {
    Fail(want_rc == Z_OK ? "only uncompress accepts" : "only the inflater accepts");
  }
  if (want_rc == Z_OK) {
    if (got != want) Fail("inflated lengths differ");
    if (want > 0 && memcmp(out, reference, want) != 0) Fail("inflated bytes differ");
  } else if (got != room) {
    Fail("a refused stream changed the length");
  }
  if (exact) free(out);
  return 0;
}
