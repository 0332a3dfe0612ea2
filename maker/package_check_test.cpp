// The installer's verdict on each stream, from the maker's inflation in
// pieces: whole only when it ends properly within exactly its size.
#include "maker/package_check.h"

#include <gtest/gtest.h>
#include <string.h>
#include <zlib.h>

#include <string>

#include "tests/package_builder.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Compress;

// An entry over `stream` that records `size` bytes.
PackageEntry EntryOf(std::string* stream, uint32_t size) {
  PackageEntry e;
  memset(&e, 0, sizeof(e));
  // The entry borrows the string's bytes, so the string must outlive it and stay unchanged. With
  // an empty string, [0] refers to the terminating zero, so the pointer is still valid while the
  // size is 0.
  e.compressed_data = reinterpret_cast<unsigned char*>(&(*stream)[0]);
  e.compressed_size = (uint32_t)stream->size();
  e.uncompressed_size = size;
  return e;
}

// An InflateSinkFn that appends to a std::string.
int Collect(void* context, const unsigned char* data, uint32_t n) {
  // InflateEntry fills one buffer again and again, so the bytes have to be copied out before
  // returning.
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), n);
  return 0;
}

// A stream that zlib makes with a preset dictionary, which the installer
// has not got.
std::string WithDictionary(const std::string& bytes) {
  z_stream zs;
  memset(&zs, 0, sizeof(zs));
  EXPECT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
  const Bytef dictionary[] = "a dictionary";
  // The dictionary must be set after deflateInit and before the first deflate call. It marks the
  // stream's header, and inflate then answers Z_NEED_DICT before giving any byte, which
  // InflateEntry turns into kStreamDamaged.
  deflateSetDictionary(&zs, dictionary, sizeof(dictionary) - 1);
  // With deflateBound's room a single Z_FINISH call can end the stream; the unused tail is cut off
  // below.
  std::string out(deflateBound(&zs, (uLong)bytes.size()), '\0');
  zs.next_in = (Bytef*)bytes.data();
  zs.avail_in = (uInt)bytes.size();
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = (uInt)out.size();
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(InflateEntryTest, EverySizeInflatesWhole) {
  // Around the size of one piece, and across many.
  for (size_t n : {0u, 1u, 65535u, 65536u, 65537u, 131072u, 1000000u}) {
    // Half noise, half one repeated letter, so a stream has parts that barely shrink and parts
    // that shrink a lot. For n = 1 the noise is empty and the one byte is 'q'.
    const std::string bytes = quib_test::NoiseBytes(n / 2, 7) + std::string(n - n / 2, 'q');
    std::string stream = Compress(bytes);
    const PackageEntry e = EntryOf(&stream, (uint32_t)n);
    std::string got;
    // A start value that is no expected count shows that the call writes the count, even for n =
    // 0.
    uint64_t inflated = 99;
    EXPECT_EQ(InflateEntry(&e, Collect, &got, &inflated), kStreamWhole) << n;
    EXPECT_EQ(inflated, n);
    // A plain comparison keeps a failure from printing up to a million bytes.
    EXPECT_TRUE(got == bytes) << n;
    EXPECT_EQ(InflateEntry(&e, nullptr, nullptr, &inflated), kStreamWhole) << n;
  }
}

TEST(InflateEntryTest, VerdictsOfTheInstaller) {
  // 80000 bytes, more than one piece. With a limit of 79999 the pieces are 65536 and 14463 bytes;
  // then the one spare byte of room gets filled, which gives kStreamLonger with 79999 counted.
  const std::string bytes = quib_test::NoiseBytes(70000, 2) + std::string(10000, 'z');
  const std::string stream = Compress(bytes);
  const uint32_t n = (uint32_t)bytes.size();
  std::string flipped_check = stream;
  flipped_check[stream.size() - 1] ^= 1;  // the Adler-32
  std::string flipped_header = stream;
  // This changes the 16-bit header value by 8192, which is no multiple of 31, so zlib's header
  // check fails before any output.
  flipped_header[0] ^= 0x20;
  struct Case {
    const char* what;
    std::string stream;
    uint32_t size;
    int result;
    uint64_t inflated;  // what the stream gave before its verdict, where it is known
  } cases[] = {
      {"one byte less room", stream, n - 1, kStreamLonger, n - 1},
      {"no room", Compress("a"), 0, kStreamLonger, 0},
      {"one byte more room", stream, n + 1, kStreamShorter, n},
      {"far more room", stream, 0xFFFFFFFFu, kStreamShorter, n},
      {"bytes behind its end", stream + "trailing", n, kStreamWhole, n},
      {"the check changed", flipped_check, n, kStreamDamaged, n},
      {"the header changed", flipped_header, n, kStreamDamaged, 0},
      {"cut short", stream.substr(0, stream.size() - 1), n, kStreamDamaged, n},
      {"cut in half", stream.substr(0, stream.size() / 2), n, kStreamDamaged, UINT64_MAX},
      {"empty", "", 0, kStreamDamaged, 0},
      {"a preset dictionary", WithDictionary("abc"), 3, kStreamDamaged, 0},
  };
  for (Case& c : cases) {
    const PackageEntry e = EntryOf(&c.stream, c.size);
    uint64_t inflated = 0;
    EXPECT_EQ(InflateEntry(&e, nullptr, nullptr, &inflated), c.result) << c.what;
    // UINT64_MAX marks the case without a fixed count: how much half a stream gives depends on how
    // zlib laid it out.
    if (c.inflated != UINT64_MAX) {
      EXPECT_EQ(inflated, c.inflated) << c.what;
    }
  }
}

TEST(InflateEntryTest, ASinkStopsIt) {
  std::string stream = Compress(std::string(200000, 'x'));
  const PackageEntry e = EntryOf(&stream, 200000);
  uint64_t inflated = 0;
  // The first piece is refused, so InflateEntry leaves before adding it to its total.
  EXPECT_EQ(InflateEntry(
                &e, [](void*, const unsigned char*, uint32_t) { return 1; }, nullptr, &inflated),
            kStreamNotTaken);
}

TEST(CheckPackageStreamsTest, TheFirstFaultIsNamed) {
  std::string a = Compress("first"), b = Compress("second"), c = Compress("third");
  // The byte lies in the Adler-32, so the data itself still inflates. The third entry is wrong
  // too, recording 4 bytes for the 5 of "third", but the check stops at file 1.
  b[b.size() - 2] ^= 4;
  PackageEntry entries[3] = {EntryOf(&a, 5), EntryOf(&b, 6), EntryOf(&c, 4)};
  PackageSettings package;
  memset(&package, 0, sizeof(package));
  package.file_count = 3;
  package.entries = entries;
  PackageFault fault;
  EXPECT_EQ(CheckPackageStreams(&package, &fault), 1);
  EXPECT_EQ(fault.kind, kFaultStreamDamaged);
  EXPECT_EQ(fault.file, 1);
  b = Compress("second");
  // The assignment may have moved the string's bytes and changed their number, so the entry is
  // built anew.
  entries[1] = EntryOf(&b, 6);
  EXPECT_EQ(CheckPackageStreams(&package, &fault), 1);
  EXPECT_EQ(fault.kind, kFaultStreamLonger);
  EXPECT_EQ(fault.file, 2);
  EXPECT_EQ(fault.limit, 4u);
  entries[2] = EntryOf(&c, 9);
  EXPECT_EQ(CheckPackageStreams(&package, &fault), 1);
  EXPECT_EQ(fault.kind, kFaultStreamShorter);
  EXPECT_EQ(fault.value, 5u);
  EXPECT_EQ(fault.limit, 9u);
  entries[2] = EntryOf(&c, 5);
  EXPECT_EQ(CheckPackageStreams(&package, &fault), 0);
  // CheckPackageStreams clears the fault on entry, so nothing of the earlier faults remains.
  EXPECT_EQ(fault.kind, kFaultNone);
  package.file_count = -1;
  // A negative count runs the loop zero times, and the package passes.
  EXPECT_EQ(CheckPackageStreams(&package, &fault), 0);
}

}  // namespace
}  // namespace quib
