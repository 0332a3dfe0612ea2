// The maker's limit: reads each named file whole and compresses it with
// zlib's one-shot compress at the default level, in one process, as the
// maker does, and nothing else.
//
//   bench_compress FILE...
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

int main(int argc, char** argv) {
  unsigned long long in_total = 0, out_total = 0;
  for (int i = 1; i < argc; ++i) {
    FILE* f = fopen(argv[i], "rb");
    if (f == nullptr || fseek(f, 0, SEEK_END) != 0) {
      perror(argv[i]);
      return 1;
    }
    const long size = ftell(f);
    unsigned char* in = static_cast<unsigned char*>(malloc(size > 0 ? (size_t)size : 1));
    uLongf bound = (uLongf)size + (uLongf)size / 100 + 12;
    unsigned char* out = static_cast<unsigned char*>(malloc(bound));
    if (in == nullptr || out == nullptr || fseek(f, 0, SEEK_SET) != 0 ||
        fread(in, 1, (size_t)size, f) != (size_t)size) {
      perror(argv[i]);
      return 1;
    }
    fclose(f);
    if (compress(out, &bound, in, (uLong)size) != Z_OK) return 1;
    in_total += (unsigned long long)size;
    out_total += bound;
    free(in);
    free(out);
  }
  printf("%llu %llu\n", in_total, out_total);
  return 0;
}
