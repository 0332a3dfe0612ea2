// Test entry point for the Windows test programs. Standard output goes to
// binary mode so that ctest, reading through Wine, gets no CR bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <stdio.h>

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
