// The check of a package read back (quibfile_reader.h): every file's zlib
// stream inflated by the installer's rules, with zlib, whose verdicts the
// installer's inflater gives too. A stream is whole when it ends properly,
// its Adler-32 matches, and it inflates to exactly the uncompressed size
// of its record.
#ifndef QUIB_MAKER_PACKAGE_CHECK_H_
#define QUIB_MAKER_PACKAGE_CHECK_H_

#include <stdint.h>

#include "format/package_parser.h"
#include "maker/quibfile_reader.h"

namespace quib {

// Takes `n` inflated bytes at `data`. Returns 0, or any other value to
// stop the inflation.
typedef int (*InflateSinkFn)(void* context, const unsigned char* data, uint32_t n);

// Results of InflateEntry.
enum {
  kStreamWhole = 0,
  kStreamDamaged,   // damaged, cut short, or asks for a preset dictionary
  kStreamLonger,    // holds more than the uncompressed size
  kStreamShorter,   // ends before the uncompressed size
  kStreamNoMemory,  // no memory for zlib's state
  kStreamNotTaken,  // the sink stopped it
};

// Inflates the zlib stream of `entry` in pieces of at most 64 KiB, handing
// each to `sink` with `context` (no sink: the bytes are dropped), and puts
// the count of bytes inflated into `*inflated`. As for the installer, the
// stream may give at most the uncompressed size, and bytes behind its end
// are passed over. Returns one of the kStream codes.
int InflateEntry(const PackageEntry* entry, InflateSinkFn sink, void* context, uint64_t* inflated);

// Inflates every file of `package` in package order. Returns 0 when every
// stream is whole; else 1, with `fault` telling the first that is not.
int CheckPackageStreams(const PackageSettings* package, PackageFault* fault);

}  // namespace quib

#endif  // QUIB_MAKER_PACKAGE_CHECK_H_
