#include "maker/package_check.h"

#include <string.h>
#include <zlib.h>

namespace quib {

// Bytes inflated at a time: what a stream holds is checked piece by piece,
// never held whole.
static const size_t kInflatePieceSize = 64 * 1024;

int InflateEntry(const PackageEntry* entry, InflateSinkFn sink, void* context, uint64_t* inflated) {
  *inflated = 0;
  z_stream zs;
  memset(&zs, 0, sizeof(zs));
  if (inflateInit(&zs) != Z_OK) return kStreamNoMemory;
  zs.next_in = entry->compressed_data;
  zs.avail_in = entry->compressed_size;
  const uint64_t limit = entry->uncompressed_size;
  uint64_t total = 0;
  unsigned char piece[kInflatePieceSize];
  int result = kStreamDamaged;
  for (;;) {
    const uint64_t left = limit - total;
    // With no room left, room for one byte more tells a stream that holds
    // more from one that ends there.
    const uInt room = left == 0 ? 1 : left < sizeof(piece) ? (uInt)left : (uInt)sizeof(piece);
    zs.next_out = piece;
    zs.avail_out = room;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const uInt produced = room - zs.avail_out;
    if (produced > left) {
      result = kStreamLonger;
      break;
    }
    if (produced > 0 && sink != nullptr && sink(context, piece, produced) != 0) {
      result = kStreamNotTaken;
      break;
    }
    total += produced;
    if (rc == Z_STREAM_END) {
      result = total == limit ? kStreamWhole : kStreamShorter;
      break;
    }
    // Progress, or a full piece with more input to go.
    if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0)) continue;
    // Z_BUF_ERROR with room: the stream ends before its end.
    result = rc == Z_MEM_ERROR ? kStreamNoMemory : kStreamDamaged;
    break;
  }
  inflateEnd(&zs);
  *inflated = total;
  return result;
}

int CheckPackageStreams(const PackageSettings* package, PackageFault* fault) {
  memset(fault, 0, sizeof(*fault));
  for (int32_t i = 0; i < package->file_count; ++i) {
    const PackageEntry* entry = &package->entries[i];
    uint64_t inflated = 0;
    const int rc = InflateEntry(entry, nullptr, nullptr, &inflated);
    if (rc == kStreamWhole) continue;
    fault->kind = rc == kStreamLonger     ? kFaultStreamLonger
                  : rc == kStreamShorter  ? kFaultStreamShorter
                  : rc == kStreamNoMemory ? kFaultStreamNoMemory
                                          : kFaultStreamDamaged;
    fault->field = kFieldData;
    fault->file = i;
    fault->value = inflated;
    fault->limit = entry->uncompressed_size;
    return 1;
  }
  return 0;
}

}  // namespace quib
