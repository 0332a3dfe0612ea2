// The inflaters alone: reads every zlib stream of a QUIBfile into memory,
// then inflates all of them with the stub's InflateStream and with the
// system zlib's uncompress (the baselines' library), in turn, ROUNDS times,
// and prints each round's two times in seconds and their ratio, zlib's time
// over the stub's (above 1: the stub's inflater is faster).
//
//   bench_inflate_time.exe QUIBFILE ROUNDS
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>
#include <zlib.h>

#include <vector>

#include "bench/package_records.h"
#include "stub/inflate.h"

namespace {

using quib_bench::ReadU32;

// One zlib stream and the length it inflates to.
struct Stream {
  std::vector<unsigned char> data;
  uint32_t size;
};

// Seconds on the performance counter.
double Now() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return (double)t.QuadPart / (double)f.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  uint32_t count = 0;
  FILE* f = quib_bench::OpenRecords(argv[1], &count);
  std::vector<Stream> streams(count);
  uint32_t largest = 1;
  for (Stream& s : streams) {
    const uint32_t name_length = ReadU32(f);
    if (fseek(f, name_length, SEEK_CUR) != 0) return 3;
    s.data.resize(ReadU32(f));
    s.size = ReadU32(f);
    if (fread(s.data.data(), 1, s.data.size(), f) != s.data.size()) return 3;
    if (s.size > largest) largest = s.size;
  }
  fclose(f);
  std::vector<unsigned char> out(largest);
  for (int round = 0; round < atoi(argv[2]); ++round) {
    double t0 = Now();
    for (const Stream& s : streams) {
      uint32_t n = s.size;
      if (quib::InflateStream(out.data(), &n, s.data.data(), (uint32_t)s.data.size()) != 0) {
        return 4;
      }
    }
    double t1 = Now();
    for (const Stream& s : streams) {
      uLongf n = s.size;
      if (uncompress(out.data(), &n, s.data.data(), (uLong)s.data.size()) != Z_OK) return 4;
    }
    double t2 = Now();
    printf("%.3f %.3f %.2f\n", t1 - t0, t2 - t1, (t2 - t1) / (t1 - t0));
  }
  return 0;
}
