/*
 * Converts single characters to bytes and back in several Windows code pages, for just those
 * characters that a constant table lists. Each row of the table is a run, consecutive byte values
 * paired with consecutive code points, so one offset added to both starts gives any pair in it.
 * WindowsEncoding searches the runs by code point; WindowsDecoding searches them by bytes and
 * passes over the encode-only ones. Neither keeps state between calls, and both write their result
 * only on a match.
 */
#include "maker/code_page_fixes.h"

namespace quib {

// A row holds the code page, the direction, the first byte value, the first code point and the
// run's length. A two-byte character is one number with its lead byte high: 0xAAA1, 0xE000 and 94
// pair 0xAAA1 to 0xAAFE with U+E000 to U+E05D, and the next row goes on at U+E05E. A run has to
// end where the trail bytes have a gap: 0xA140 with 63 stops at 0xA17E and the next starts at
// 0xA180, leaving out 0xA17F, while the code points continue from U+E504 to U+E505.
const CodePageFix kCodePageFixes[] = {
    // 874: the C1 controls; private-use characters written as unassigned bytes.
    {874, kFixBothWays, 0x81, 0x0081, 4},
    {874, kFixBothWays, 0x86, 0x0086, 11},
    {874, kFixBothWays, 0x98, 0x0098, 8},
    {874, kFixEncodeOnly, 0xDB, 0xF8C1, 4},
    {874, kFixEncodeOnly, 0xFC, 0xF8C5, 4},
    // 932: 0x80; private-use characters written as unassigned bytes.
    {932, kFixBothWays, 0x80, 0x0080, 1},
    {932, kFixEncodeOnly, 0xA0, 0xF8F0, 1},
    {932, kFixEncodeOnly, 0xFD, 0xF8F1, 3},
    // 936: the user-defined characters in the Private Use Area; U+F8F5 as 0xFF.
    {936, kFixBothWays, 0xAAA1, 0xE000, 94},
    {936, kFixBothWays, 0xABA1, 0xE05E, 94},
    {936, kFixBothWays, 0xACA1, 0xE0BC, 94},
    {936, kFixBothWays, 0xADA1, 0xE11A, 94},
    {936, kFixBothWays, 0xAEA1, 0xE178, 94},
    {936, kFixBothWays, 0xAFA1, 0xE1D6, 94},
    {936, kFixBothWays, 0xF8A1, 0xE234, 94},
    {936, kFixBothWays, 0xF9A1, 0xE292, 94},
    {936, kFixBothWays, 0xFAA1, 0xE2F0, 94},
    {936, kFixBothWays, 0xFBA1, 0xE34E, 94},
    {936, kFixBothWays, 0xFCA1, 0xE3AC, 94},
    {936, kFixBothWays, 0xFDA1, 0xE40A, 94},
    {936, kFixBothWays, 0xFEA1, 0xE468, 94},
    {936, kFixBothWays, 0xA140, 0xE4C6, 63},
    {936, kFixBothWays, 0xA180, 0xE505, 33},
    {936, kFixBothWays, 0xA240, 0xE526, 63},
    {936, kFixBothWays, 0xA280, 0xE565, 33},
    {936, kFixBothWays, 0xA340, 0xE586, 63},
    {936, kFixBothWays, 0xA380, 0xE5C5, 33},
    {936, kFixBothWays, 0xA440, 0xE5E6, 63},
    {936, kFixBothWays, 0xA480, 0xE625, 33},
    {936, kFixBothWays, 0xA540, 0xE646, 63},
    {936, kFixBothWays, 0xA580, 0xE685, 33},
    {936, kFixBothWays, 0xA640, 0xE6A6, 63},
    {936, kFixBothWays, 0xA680, 0xE6E5, 33},
    {936, kFixBothWays, 0xA740, 0xE706, 63},
    {936, kFixBothWays, 0xA780, 0xE745, 33},
    {936, kFixBothWays, 0xA2AB, 0xE766, 6},
    {936, kFixBothWays, 0xA2E3, 0xE76C, 2},
    {936, kFixBothWays, 0xA2EF, 0xE76E, 2},
    {936, kFixBothWays, 0xA2FD, 0xE770, 2},
    {936, kFixBothWays, 0xA4F4, 0xE772, 11},
    {936, kFixBothWays, 0xA5F7, 0xE77D, 8},
    {936, kFixBothWays, 0xA6B9, 0xE785, 8},
    {936, kFixBothWays, 0xA6D9, 0xE78D, 7},
    {936, kFixBothWays, 0xA6EC, 0xE794, 2},
    {936, kFixBothWays, 0xA6F3, 0xE796, 1},
    {936, kFixBothWays, 0xA6F6, 0xE797, 9},
    {936, kFixBothWays, 0xA7C2, 0xE7A0, 15},
    {936, kFixBothWays, 0xA7F2, 0xE7AF, 13},
    {936, kFixBothWays, 0xA896, 0xE7BC, 11},
    {936, kFixBothWays, 0xA8BC, 0xE7C7, 1},
    {936, kFixBothWays, 0xA8BF, 0xE7C8, 1},
    {936, kFixBothWays, 0xA8C1, 0xE7C9, 4},
    {936, kFixBothWays, 0xA8EA, 0xE7CD, 21},
    {936, kFixBothWays, 0xA958, 0xE7E2, 1},
    {936, kFixBothWays, 0xA95B, 0xE7E3, 1},
    {936, kFixBothWays, 0xA95D, 0xE7E4, 3},
    {936, kFixBothWays, 0xA989, 0xE7E7, 13},
    {936, kFixBothWays, 0xA997, 0xE7F4, 13},
    {936, kFixBothWays, 0xA9F0, 0xE801, 15},
    {936, kFixBothWays, 0xD7FA, 0xE810, 5},
    {936, kFixBothWays, 0xFE50, 0xE815, 47},
    {936, kFixBothWays, 0xFE80, 0xE844, 33},
    {936, kFixEncodeOnly, 0xFF, 0xF8F5, 1},
    // 949: 0x80; the user-defined characters in the Private Use Area; U+F8F7 as 0xFF.
    {949, kFixBothWays, 0x80, 0x0080, 1},
    {949, kFixBothWays, 0xC9A1, 0xE000, 94},
    {949, kFixBothWays, 0xFEA1, 0xE05E, 94},
    {949, kFixEncodeOnly, 0xFF, 0xF8F7, 1},
    // 950: four box-drawing characters that Windows writes with their second codes; the user-
    // defined characters in the Private Use Area; U+F8F8 as 0xFF.
    {950, kFixEncodeOnly, 0xF9F9, 0x2550, 1},
    {950, kFixEncodeOnly, 0xF9E9, 0x255E, 1},
    {950, kFixEncodeOnly, 0xF9EB, 0x2561, 1},
    {950, kFixEncodeOnly, 0xF9EA, 0x256A, 1},
    {950, kFixBothWays, 0xFA40, 0xE000, 63},
    {950, kFixBothWays, 0xFAA1, 0xE03F, 94},
    {950, kFixBothWays, 0xFB40, 0xE09D, 63},
    {950, kFixBothWays, 0xFBA1, 0xE0DC, 94},
    {950, kFixBothWays, 0xFC40, 0xE13A, 63},
    {950, kFixBothWays, 0xFCA1, 0xE179, 94},
    {950, kFixBothWays, 0xFD40, 0xE1D7, 63},
    {950, kFixBothWays, 0xFDA1, 0xE216, 94},
    {950, kFixBothWays, 0xFE40, 0xE274, 63},
    {950, kFixBothWays, 0xFEA1, 0xE2B3, 94},
    {950, kFixBothWays, 0x8E40, 0xE311, 63},
    {950, kFixBothWays, 0x8EA1, 0xE350, 94},
    {950, kFixBothWays, 0x8F40, 0xE3AE, 63},
    {950, kFixBothWays, 0x8FA1, 0xE3ED, 94},
    {950, kFixBothWays, 0x9040, 0xE44B, 63},
    {950, kFixBothWays, 0x90A1, 0xE48A, 94},
    {950, kFixBothWays, 0x9140, 0xE4E8, 63},
    {950, kFixBothWays, 0x91A1, 0xE527, 94},
    {950, kFixBothWays, 0x9240, 0xE585, 63},
    {950, kFixBothWays, 0x92A1, 0xE5C4, 94},
    {950, kFixBothWays, 0x9340, 0xE622, 63},
    {950, kFixBothWays, 0x93A1, 0xE661, 94},
    {950, kFixBothWays, 0x9440, 0xE6BF, 63},
    {950, kFixBothWays, 0x94A1, 0xE6FE, 94},
    {950, kFixBothWays, 0x9540, 0xE75C, 63},
    {950, kFixBothWays, 0x95A1, 0xE79B, 94},
    {950, kFixBothWays, 0x9640, 0xE7F9, 63},
    {950, kFixBothWays, 0x96A1, 0xE838, 94},
    {950, kFixBothWays, 0x9740, 0xE896, 63},
    {950, kFixBothWays, 0x97A1, 0xE8D5, 94},
    {950, kFixBothWays, 0x9840, 0xE933, 63},
    {950, kFixBothWays, 0x98A1, 0xE972, 94},
    {950, kFixBothWays, 0x9940, 0xE9D0, 63},
    {950, kFixBothWays, 0x99A1, 0xEA0F, 94},
    {950, kFixBothWays, 0x9A40, 0xEA6D, 63},
    {950, kFixBothWays, 0x9AA1, 0xEAAC, 94},
    {950, kFixBothWays, 0x9B40, 0xEB0A, 63},
    {950, kFixBothWays, 0x9BA1, 0xEB49, 94},
    {950, kFixBothWays, 0x9C40, 0xEBA7, 63},
    {950, kFixBothWays, 0x9CA1, 0xEBE6, 94},
    {950, kFixBothWays, 0x9D40, 0xEC44, 63},
    {950, kFixBothWays, 0x9DA1, 0xEC83, 94},
    {950, kFixBothWays, 0x9E40, 0xECE1, 63},
    {950, kFixBothWays, 0x9EA1, 0xED20, 94},
    {950, kFixBothWays, 0x9F40, 0xED7E, 63},
    {950, kFixBothWays, 0x9FA1, 0xEDBD, 94},
    {950, kFixBothWays, 0xA040, 0xEE1B, 63},
    {950, kFixBothWays, 0xA0A1, 0xEE5A, 94},
    {950, kFixBothWays, 0x8140, 0xEEB8, 63},
    {950, kFixBothWays, 0x81A1, 0xEEF7, 94},
    {950, kFixBothWays, 0x8240, 0xEF55, 63},
    {950, kFixBothWays, 0x82A1, 0xEF94, 94},
    {950, kFixBothWays, 0x8340, 0xEFF2, 63},
    {950, kFixBothWays, 0x83A1, 0xF031, 94},
    {950, kFixBothWays, 0x8440, 0xF08F, 63},
    {950, kFixBothWays, 0x84A1, 0xF0CE, 94},
    {950, kFixBothWays, 0x8540, 0xF12C, 63},
    {950, kFixBothWays, 0x85A1, 0xF16B, 94},
    {950, kFixBothWays, 0x8640, 0xF1C9, 63},
    {950, kFixBothWays, 0x86A1, 0xF208, 94},
    {950, kFixBothWays, 0x8740, 0xF266, 63},
    {950, kFixBothWays, 0x87A1, 0xF2A5, 94},
    {950, kFixBothWays, 0x8840, 0xF303, 63},
    {950, kFixBothWays, 0x88A1, 0xF342, 94},
    {950, kFixBothWays, 0x8940, 0xF3A0, 63},
    {950, kFixBothWays, 0x89A1, 0xF3DF, 94},
    {950, kFixBothWays, 0x8A40, 0xF43D, 63},
    {950, kFixBothWays, 0x8AA1, 0xF47C, 94},
    {950, kFixBothWays, 0x8B40, 0xF4DA, 63},
    {950, kFixBothWays, 0x8BA1, 0xF519, 94},
    {950, kFixBothWays, 0x8C40, 0xF577, 63},
    {950, kFixBothWays, 0x8CA1, 0xF5B6, 94},
    {950, kFixBothWays, 0x8D40, 0xF614, 63},
    {950, kFixBothWays, 0x8DA1, 0xF653, 94},
    {950, kFixEncodeOnly, 0xFF, 0xF8F8, 1},
    // 1250: the C1 controls.
    {1250, kFixBothWays, 0x81, 0x0081, 1},
    {1250, kFixBothWays, 0x83, 0x0083, 1},
    {1250, kFixBothWays, 0x88, 0x0088, 1},
    {1250, kFixBothWays, 0x90, 0x0090, 1},
    {1250, kFixBothWays, 0x98, 0x0098, 1},
    // 1251: the C1 control 0x98.
    {1251, kFixBothWays, 0x98, 0x0098, 1},
    // 1252: the C1 controls.
    {1252, kFixBothWays, 0x81, 0x0081, 1},
    {1252, kFixBothWays, 0x8D, 0x008D, 1},
    {1252, kFixBothWays, 0x8F, 0x008F, 2},
    {1252, kFixBothWays, 0x9D, 0x009D, 1},
    // 1253: the C1 controls; private-use characters written as unassigned bytes.
    {1253, kFixBothWays, 0x81, 0x0081, 1},
    {1253, kFixBothWays, 0x88, 0x0088, 1},
    {1253, kFixBothWays, 0x8A, 0x008A, 1},
    {1253, kFixBothWays, 0x8C, 0x008C, 5},
    {1253, kFixBothWays, 0x98, 0x0098, 1},
    {1253, kFixBothWays, 0x9A, 0x009A, 1},
    {1253, kFixBothWays, 0x9C, 0x009C, 4},
    {1253, kFixEncodeOnly, 0xAA, 0xF8F9, 1},
    {1253, kFixEncodeOnly, 0xD2, 0xF8FA, 1},
    {1253, kFixEncodeOnly, 0xFF, 0xF8FB, 1},
    // 1254: the C1 controls.
    {1254, kFixBothWays, 0x81, 0x0081, 1},
    {1254, kFixBothWays, 0x8D, 0x008D, 4},
    {1254, kFixBothWays, 0x9D, 0x009D, 2},
    // 1255: the C1 controls; the point holam haser for vav; private-use characters written as
    // unassigned bytes.
    {1255, kFixBothWays, 0x81, 0x0081, 1},
    {1255, kFixBothWays, 0x8A, 0x008A, 1},
    {1255, kFixBothWays, 0x8C, 0x008C, 5},
    {1255, kFixBothWays, 0x9A, 0x009A, 1},
    {1255, kFixBothWays, 0x9C, 0x009C, 4},
    {1255, kFixBothWays, 0xCA, 0x05BA, 1},
    {1255, kFixEncodeOnly, 0xD9, 0xF88D, 7},
    {1255, kFixEncodeOnly, 0xFB, 0xF894, 2},
    {1255, kFixEncodeOnly, 0xFF, 0xF896, 1},
    // 1257: the C1 controls; private-use characters written as unassigned bytes.
    {1257, kFixBothWays, 0x81, 0x0081, 1},
    {1257, kFixBothWays, 0x83, 0x0083, 1},
    {1257, kFixBothWays, 0x88, 0x0088, 1},
    {1257, kFixBothWays, 0x8A, 0x008A, 1},
    {1257, kFixBothWays, 0x8C, 0x008C, 1},
    {1257, kFixBothWays, 0x90, 0x0090, 1},
    {1257, kFixBothWays, 0x98, 0x0098, 1},
    {1257, kFixBothWays, 0x9A, 0x009A, 1},
    {1257, kFixBothWays, 0x9C, 0x009C, 1},
    {1257, kFixBothWays, 0x9F, 0x009F, 1},
    {1257, kFixEncodeOnly, 0xA1, 0xF8FC, 1},
    {1257, kFixEncodeOnly, 0xA5, 0xF8FD, 1},
    // 1258: the C1 controls.
    {1258, kFixBothWays, 0x81, 0x0081, 1},
    {1258, kFixBothWays, 0x8A, 0x008A, 1},
    {1258, kFixBothWays, 0x8D, 0x008D, 4},
    {1258, kFixBothWays, 0x9A, 0x009A, 1},
    {1258, kFixBothWays, 0x9D, 0x009D, 2},
};

// Worked out from the array itself, so it follows rows that are added or removed. The two lookups
// below walk the array directly and do not depend on it.
const int kCodePageFixCount = (int)(sizeof(kCodePageFixes) / sizeof(kCodePageFixes[0]));

// Finds the run of `code_page` that holds `code_point`, writes the character's bytes as one number
// and returns how many bytes that is, or 0 when no run holds it. In code page 950, U+E040 lies one
// past the start of the run at U+E03F, so the result is 0xFAA1 + 1 = 0xFAA2 and the return value
// 2. In 1252, U+0090 is the second of the run at 0x8F and gives 0x90 with 1.
int WindowsEncoding(unsigned code_page, unsigned code_point, unsigned* bytes) {
  // A plain scan, so the rows need no sorting, but the first run that matches wins. If two runs of
  // one code page shared a code point, the later one would not be used for it.
  for (const CodePageFix& fix : kCodePageFixes) {
    // The run's kind is not tested, because both kinds apply when encoding. The end is exclusive:
    // a run of 4 from U+0081 takes U+0084 and refuses U+0085. The lower bound also keeps the
    // unsigned subtraction below from wrapping.
    if (fix.code_page != code_page || code_point < fix.code_point ||
        code_point >= (unsigned)fix.code_point + fix.count) {
      continue;
    }
    *bytes = fix.bytes + (code_point - fix.code_point);
    // The width comes from the run's first value, so a run must not mix one-byte and two-byte
    // values. With 2, the lead byte is the high one: 0xFAA2 stands for 0xFA, then 0xA2.
    return fix.bytes > 0xFF ? 2 : 1;
  }
  // Here `*bytes` has not been written, so a caller must test for 0 before reading it.
  return 0;
}

// The reverse search: `bytes` is a single byte, or a two-byte character with its lead byte high,
// as WindowsEncoding writes it. In code page 949, 0xC9A2 is one past the run at 0xC9A1 and gives
// U+E001; in 1255, 0xCA gives U+05BA.
bool WindowsDecoding(unsigned code_page, unsigned bytes, unsigned* code_point) {
  // Besides the range, a run must have the same width as `bytes`. The test keeps a one-byte run
  // from claiming a two-byte value should its length ever carry it past 0xFF; no run in the table
  // does so now.
  for (const CodePageFix& fix : kCodePageFixes) {
    // A run's bytes never pass the end of their lead byte's row.
    if (fix.code_page != code_page || fix.kind != kFixBothWays || bytes < fix.bytes ||
        bytes >= (unsigned)fix.bytes + fix.count || (bytes > 0xFF) != (fix.bytes > 0xFF)) {
      // Encode-only runs end up here, so the two directions are not exact inverses. In code page
      // 874, U+F8C1 is written as 0xDB, but 0xDB is not read back as U+F8C1; in 950, U+2550 is
      // written as 0xF9F9, and that value finds no run here either.
      continue;
    }
    *code_point = fix.code_point + (bytes - fix.bytes);
    return true;
  }
  // False means only that the table has no two-way entry for these bytes, not that they are
  // invalid in the code page. `*code_point` keeps whatever the caller had in it.
  return false;
}

}  // namespace quib
