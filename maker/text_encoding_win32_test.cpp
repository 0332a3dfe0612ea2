// The maker's own knowledge of Windows's code pages, held against Win32 on
// the real API.
#include <windows.h>

#include <gtest/gtest.h>

#include "maker/text_encoding.h"

namespace quib {
namespace {

// The code pages that the makers convert to.
const unsigned kCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                               1252, 1253, 1254, 1255, 1256, 1257, 1258};

TEST(CodePageCharacterWin32Test, LeadBytesAreWindowsLeadBytes) {
  for (unsigned code_page : kCodePages) {
    ASSERT_TRUE(IsValidCodePage(code_page)) << code_page;
    for (int byte = 0; byte < 256; ++byte) {
      EXPECT_EQ(IsLeadByte(code_page, (unsigned char)byte),
                IsDBCSLeadByteEx(code_page, (BYTE)byte) != 0)
          << code_page << " " << byte;
    }
  }
}

}  // namespace
}  // namespace quib
