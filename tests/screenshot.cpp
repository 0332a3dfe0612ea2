/*
 * Copies a window's rectangle from the screen into a memory bitmap, repacks it as tight RGB rows,
 * and turns such an image into the bytes of a PNG file. CaptureWindow and EncodePng share only the
 * Image between them, so an image built by hand encodes just as well. AppendChunk frames each part
 * of the PNG, with AppendU32 writing its numbers.
 */
#include "tests/screenshot.h"

#include <stdint.h>
#include <string.h>
#include <zlib.h>

namespace quib_test {

namespace {

// PNG numbers are big-endian, so the top byte goes first: 3 becomes 00 00 00 03.
void AppendU32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back((char)(v >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void AppendChunk(std::string* out, const char* type, const std::string& data) {
  // The length counts the data alone, while the CRC below also covers the four type bytes.
  AppendU32(out, (uint32_t)data.size());
  const std::string body = std::string(type, 4) + data;
  out->append(body);
  AppendU32(out, (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
}

}  // namespace

Image CaptureWindow(HWND window) {
  Image image;
  RECT rect;
  if (!GetWindowRect(window, &rect)) return image;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return image;

  BITMAPINFO info;
  memset(&info, 0, sizeof(info));
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY)) {
      // GDI may batch its drawing; the flush makes sure the copy has reached the bitmap before its
      // bits are read directly.
      GdiFlush();
      // DIB rows are padded to 4 bytes and hold blue, green, red.
      const int stride = (w * 3 + 3) & ~3;
      const unsigned char* src = static_cast<const unsigned char*>(bits);
      image.width = w;
      image.height = h;
      image.rgb.resize((size_t)w * h * 3);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          // Source rows step by the stride, target rows by w * 3: at w = 5 that is 16 bytes
          // against 15.
          const unsigned char* p = src + (size_t)y * stride + x * 3;
          char* q = &image.rgb[((size_t)y * w + x) * 3];
          q[0] = (char)p[2];
          q[1] = (char)p[1];
          q[2] = (char)p[0];
        }
      }
    }
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}

std::string EncodePng(const Image& image) {
  std::string raw;
  const size_t row = (size_t)image.width * 3;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter type None
    raw.append(image.rgb, y * row, row);
  }
  // The worst-case size goes in as the buffer's capacity; compress replaces it with the real
  // length, to which the string is then trimmed.
  uLongf packed_size = compressBound((uLong)raw.size());
  std::string packed(packed_size, '\0');
  if (compress(reinterpret_cast<Bytef*>(&packed[0]), &packed_size,
               reinterpret_cast<const Bytef*>(raw.data()), (uLong)raw.size()) != Z_OK) {
    return "";
  }
  packed.resize(packed_size);

  std::string header;
  AppendU32(&header, (uint32_t)image.width);
  AppendU32(&header, (uint32_t)image.height);
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // depth 8, RGB, deflate, filter 0, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(&png, "IHDR", header);
  AppendChunk(&png, "IDAT", packed);
  AppendChunk(&png, "IEND", "");
  return png;
}

}  // namespace quib_test
