// The maker's own knowledge of Windows's code pages, held against Win32 on
// the real API.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "maker/code_page_fixes.h"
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

// Every run of the Linux maker's corrections of glibc is what Windows does.
TEST(CodePageFixWin32Test, EveryRunIsWindowsOwnMapping) {
  int characters = 0;
  for (int i = 0; i < kCodePageFixCount; ++i) {
    const CodePageFix& fix = kCodePageFixes[i];
    for (unsigned k = 0; k < fix.count; ++k, ++characters) {
      const wchar_t wide = (wchar_t)(fix.code_point + k);
      const unsigned bytes = fix.bytes + k;
      char expected[2];
      const int length = bytes > 0xFF ? 2 : 1;
      if (length == 2) expected[0] = (char)(bytes >> 8);
      expected[length - 1] = (char)(bytes & 0xFF);
      SCOPED_TRACE(testing::Message() << fix.code_page << " U+" << std::hex << (unsigned)wide);
      char out[4];
      BOOL used_default = FALSE;
      const int written = WideCharToMultiByte(fix.code_page, WC_NO_BEST_FIT_CHARS, &wide, 1, out,
                                              sizeof(out), nullptr, &used_default);
      ASSERT_EQ(written, length);
      EXPECT_FALSE(used_default);
      EXPECT_EQ(std::string(out, written), std::string(expected, length));
      // The bytes of the other runs read as glibc reads them, which the
      // end-to-end test of both makers' tables holds against Windows.
      if (fix.kind == kFixBothWays) {
        wchar_t read[2] = {0, 0};
        EXPECT_EQ(
            MultiByteToWideChar(fix.code_page, MB_ERR_INVALID_CHARS, expected, length, read, 2), 1);
        EXPECT_EQ(read[0], wide);
      }
    }
  }
  EXPECT_GT(characters, 8000);
}

}  // namespace
}  // namespace quib
