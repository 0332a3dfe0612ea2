// The shipped inflater against zlib's uncompress (the maker's library) in
// the 32-bit build, under Wine, where the fuzz target's 64-bit build cannot
// reach the decoder's 32-bit paths: every stream of the fuzz corpus, whole,
// with single bits flipped and cut short, in two rooms each. Both must
// accept or both refuse, and give the same bytes when both accept.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stub/inflate.h"
#include "tests/test_util.h"

namespace quib {
namespace {

namespace fs = std::filesystem;

// The room that a refused stream is given: enough for any stream here.
const size_t kLargeRoom = 1u << 20;

// Inflates `stream` into `room` bytes with InflateStream and with
// uncompress. Returns "" when they agree, else how they differ.
std::string Disagreement(const std::string& stream, size_t room) {
  static std::vector<unsigned char> want(kLargeRoom + 1), got(kLargeRoom + 1);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(stream.data());
  uLongf want_size = room;
  const int want_rc = uncompress(want.data(), &want_size, in, (uLong)stream.size());
  uint32_t got_size = (uint32_t)room;
  const int got_rc = InflateStream(got.data(), &got_size, in, (uint32_t)stream.size());
  if ((want_rc == Z_OK) != (got_rc == kInflateOk)) {
    return want_rc == Z_OK ? "only uncompress accepts" : "only InflateStream accepts";
  }
  if (want_rc != Z_OK) return got_size == room ? "" : "a refused stream changed the length";
  if (got_size != want_size) return "the lengths differ";
  if (memcmp(got.data(), want.data(), want_size) != 0) return "the bytes differ";
  return "";
}

// The fuzz corpus's streams, without their selector bytes.
std::vector<std::pair<std::string, std::string>> CorpusStreams() {
  std::string dir = "Z:" QUIB_INFLATE_CORPUS;
  for (char& c : dir) {
    if (c == '/') c = '\\';
  }
  std::vector<std::pair<std::string, std::string>> streams;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string bytes = quib_test::ReadFile(e.path().string());
    if (bytes.size() > 1) streams.push_back({e.path().filename().string(), bytes.substr(1)});
  }
  return streams;
}

TEST(InflateStreamTest, AgreesWithUncompressOnTheCorpusAndItsDamage) {
  const auto streams = CorpusStreams();
  ASSERT_GE(streams.size(), 20u);
  size_t cases = 0, refused = 0;
  std::vector<std::string> faults;
  for (const auto& [name, stream] : streams) {
    std::vector<unsigned char> out(kLargeRoom);
    uLongf length = kLargeRoom;
    const bool accepted =
        uncompress(out.data(), &length, reinterpret_cast<const unsigned char*>(stream.data()),
                   (uLong)stream.size()) == Z_OK;
    // The exact room (or none) and a large one.
    const size_t rooms[] = {accepted ? (size_t)length : 0, kLargeRoom};
    std::vector<std::string> variants = {stream};
    for (size_t i = 0; i < stream.size(); ++i) {
      if (i >= 48 && i + 8 < stream.size()) continue;
      for (int bit = 0; bit < 8; ++bit) {
        std::string v = stream;
        v[i] = (char)(v[i] ^ (1 << bit));
        variants.push_back(v);
      }
    }
    for (size_t cut = 0; cut < stream.size(); cut += 1 + stream.size() / 64) {
      variants.push_back(stream.substr(0, cut));
    }
    for (const std::string& v : variants) {
      for (size_t room : rooms) {
        const std::string d = Disagreement(v, room);
        ++cases;
        if (!d.empty() && faults.size() < 10) faults.push_back(name + ": " + d);
        uLongf n = room;
        refused += uncompress(out.data(), &n, reinterpret_cast<const unsigned char*>(v.data()),
                              (uLong)v.size()) != Z_OK;
      }
    }
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements, first: " << faults[0];
  // Most damage is refused, and some of it accepted: both verdicts were tried.
  EXPECT_GT(refused, cases / 2);
  EXPECT_LT(refused, cases);
}

TEST(InflateStreamTest, ReportsTheInflatedLengthAndIgnoresBytesBehindTheStream) {
  const std::string content = quib_test::NoiseBytes(5000, 7) + std::string(3000, 'x');
  std::vector<unsigned char> stream(compressBound(content.size()) + 4);
  uLongf size = stream.size();
  ASSERT_EQ(compress(stream.data(), &size, reinterpret_cast<const unsigned char*>(content.data()),
                     content.size()),
            Z_OK);
  stream.resize(size);
  const std::vector<unsigned char> with_tail = [&] {
    std::vector<unsigned char> v = stream;
    v.insert(v.end(), {1, 2, 3, 4});
    return v;
  }();
  struct Case {
    const char* what;
    const std::vector<unsigned char>* stream;
    size_t room;
    int rc;
  } cases[] = {
      {"exact room", &stream, content.size(), kInflateOk},
      {"more room", &stream, content.size() + 100, kInflateOk},
      {"one byte short", &stream, content.size() - 1, kInflateDamaged},
      {"no room", &stream, 0, kInflateDamaged},
      {"bytes behind the stream", &with_tail, content.size(), kInflateOk},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> out(c.room + 1, 0xEE);
    uint32_t length = (uint32_t)c.room;
    EXPECT_EQ(InflateStream(out.data(), &length, c.stream->data(), (uint32_t)c.stream->size()),
              c.rc)
        << c.what;
    if (c.rc == kInflateOk) {
      EXPECT_EQ(length, content.size()) << c.what;
      EXPECT_EQ(std::string(out.begin(), out.begin() + length), content) << c.what;
    } else {
      EXPECT_EQ(length, c.room) << c.what;
    }
    EXPECT_EQ(out[c.room], 0xEE) << c.what << ": a byte written past the room";
  }
}

}  // namespace
}  // namespace quib
