// The PNG writer of the screenshots, read back chunk by chunk.
#include "tests/screenshot.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace quib_test {
namespace {

// The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the bits
// already gathered.
uint32_t BigEndianAt(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | (unsigned char)bytes[at + i];
  return v;
}

TEST(ScreenshotTest, PngHoldsTheRowsWithValidChunks) {
  Image image;
  image.width = 3;
  image.height = 2;
  // The explicit length of 9 keeps the zero bytes, at which a plain C string would end.
  image.rgb = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) +
              std::string("\xFF\x00\x80\x10\x20\x30\x00\x00\x00", 9);
  const std::string png = EncodePng(image);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  std::vector<std::string> types;
  std::string header, idat;
  size_t at = 8;
  // A chunk takes 12 bytes besides its data: 4 each for length, type and CRC.
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndianAt(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const std::string body = png.substr(at + 4, 4 + length);
    EXPECT_EQ(BigEndianAt(png, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()))
        << type;
    types.push_back(type);
    if (type == "IHDR") header = data;
    if (type == "IDAT") idat += data;
    at += 12 + length;
  }
  // The loop also stops when fewer than 12 bytes remain, so this catches stray bytes after the
  // last chunk.
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(BigEndianAt(header, 0), 3u);
  EXPECT_EQ(BigEndianAt(header, 4), 2u);
  EXPECT_EQ(header.substr(8), std::string("\x08\x02\x00\x00\x00", 5));

  // Larger than needed: two rows of one filter byte and 9 colour bytes make 20. uncompress sets
  // rows_size to the true length, so the comparison below also catches missing or extra bytes.
  std::string rows(64, '\0');
  uLongf rows_size = rows.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&rows[0]), &rows_size,
                       reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
            Z_OK);
  rows.resize(rows_size);
  EXPECT_EQ(rows, std::string(1, '\0') + image.rgb.substr(0, 9) + std::string(1, '\0') +
                      image.rgb.substr(9));
}

}  // namespace
}  // namespace quib_test
