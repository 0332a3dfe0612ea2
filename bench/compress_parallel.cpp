// The limit of the maker's work on several cores: THREADS threads take the
// named files in turn, each reads its file whole and compresses it in one
// call with a zlib stream that the thread keeps, as the maker's workers
// do, at the default level; in one process, with no order to keep, no
// messages and no package written.
//
//   bench_compress_parallel THREADS FILE...
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

char** g_files;
int g_count;
std::atomic<int> g_next{0};
std::atomic<unsigned long long> g_in{0}, g_out{0};
std::atomic<int> g_failed{0};

// One thread: the next file not taken, until none is left.
void Compress() {
  z_stream stream;
  memset(&stream, 0, sizeof(stream));
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
    g_failed = 1;
    return;
  }
  std::vector<unsigned char> in, out;
  for (int i = g_next++; i < g_count; i = g_next++) {
    FILE* f = fopen(g_files[i], "rb");
    const long size = f != nullptr && fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1L;
    bool read = size >= 0 && fseek(f, 0, SEEK_SET) == 0;
    if (read) {
      in.resize((size_t)size + 1);
      out.resize((size_t)size + (size_t)size / 100 + 12);
      read = fread(in.data(), 1, (size_t)size, f) == (size_t)size;
    }
    if (f != nullptr) fclose(f);
    if (!read) {
      perror(g_files[i]);
      g_failed = 1;
      break;
    }
    // Kept state, as the maker's memory: the same work as a fresh stream.
    deflateReset(&stream);
    stream.next_in = in.data();
    stream.avail_in = (uInt)size;
    stream.next_out = out.data();
    stream.avail_out = (uInt)out.size();
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
      g_failed = 1;
      break;
    }
    g_in += (unsigned long long)size;
    g_out += stream.total_out;
  }
  deflateEnd(&stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: bench_compress_parallel THREADS FILE...\n");
    return 2;
  }
  g_files = argv + 2;
  g_count = argc - 2;
  std::vector<std::thread> threads;
  for (int t = 0; t < atoi(argv[1]); ++t) threads.emplace_back(Compress);
  for (std::thread& t : threads) t.join();
  printf("%llu %llu\n", (unsigned long long)g_in, (unsigned long long)g_out);
  return g_failed ? 1 : 0;
}
