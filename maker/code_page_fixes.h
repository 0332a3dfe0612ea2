// Where the C library's tables of the Windows code pages depart from
// Windows's own. The Linux maker converts through iconv, which leaves the C1
// controls of the Windows code pages unassigned (U+0081 and four more in
// 1252, U+0098 in 1251), knows no user-defined characters of the East Asian
// ones, and writes no private-use character as Windows does. These runs put
// Windows's mapping in its place, so that both makers store the same bytes
// for every character and open the same names; the single-byte code pages
// then hold each character in one byte, where glibc would write some
// accented letters of 1255 and 1258 as a letter and a combining mark. The
// runs were taken from Windows's conversions (MultiByteToWideChar with
// MB_ERR_INVALID_CHARS and WideCharToMultiByte with WC_NO_BEST_FIT_CHARS) of
// every character: tests/code_page_table.cpp prints both makers' tables,
// and the end-to-end test code_page_table_e2e_test.cpp compares them.
#ifndef QUIB_MAKER_CODE_PAGE_FIXES_H_
#define QUIB_MAKER_CODE_PAGE_FIXES_H_

namespace quib {

// How Windows converts the characters of a run.
enum CodePageFixKind {
  kFixBothWays = 0,  // the bytes read as the character, and it is written as them
  kFixEncodeOnly,    // the character is written as the bytes, which read as glibc reads them
};

// `count` characters of code page `code_page` that Windows converts other
// than the C library: from `code_point` on, each one above the one before,
// and their bytes from `bytes` on (a byte, or a lead byte times 256 and the
// second byte), the last byte counting up.
struct CodePageFix {
  unsigned short code_page;
  unsigned char kind;  // a CodePageFixKind
  unsigned short bytes;
  unsigned short code_point;
  unsigned short count;
};

// Every run, in order of code page.
extern const CodePageFix kCodePageFixes[];
extern const int kCodePageFixCount;

// How Windows writes the character `code_point` in code page `code_page`
// where the C library does otherwise: returns the number of bytes (1 or
// 2), with the bytes in `bytes` as CodePageFix has them; 0 where the C
// library does as Windows does.
int WindowsEncoding(unsigned code_page, unsigned code_point, unsigned* bytes);

// How Windows reads the character of code page `code_page` whose bytes are
// `bytes` (as CodePageFix has them) where the C library does not: returns
// true with the character in `code_point`; false where the C library reads
// them as Windows does.
bool WindowsDecoding(unsigned code_page, unsigned bytes, unsigned* code_point);

}  // namespace quib

#endif  // QUIB_MAKER_CODE_PAGE_FIXES_H_
