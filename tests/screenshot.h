// Screenshots of windows on the test display, written as PNG files.
#ifndef QUIB_TESTS_SCREENSHOT_H_
#define QUIB_TESTS_SCREENSHOT_H_

#include <windows.h>

#include <string>

namespace quib_test {

// An image of 8-bit RGB pixels, row by row from the top, 3 bytes a pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::string rgb;
};

// What the screen shows inside `window`'s rectangle, read from the screen
// with BitBlt. An empty image when it cannot be read.
Image CaptureWindow(HWND window);

// The PNG file of `image`: truecolour, 8 bits, no interlace, every row
// with filter type 0, one IDAT chunk compressed with zlib.
std::string EncodePng(const Image& image);

}  // namespace quib_test

#endif  // QUIB_TESTS_SCREENSHOT_H_
