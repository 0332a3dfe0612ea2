# Benchmark programs: the corpus generator and the two baselines that the
# maker and the installer are measured against (bench/run.py).
if(WIN32)
  add_executable(bench_uncompress bench/uncompress_baseline.cpp)
  target_link_libraries(bench_uncompress PRIVATE /usr/i686-w64-mingw32/lib/libz.a)
else()
  add_executable(bench_corpus bench/make_corpus.cpp)
  add_executable(bench_compress bench/compress_baseline.cpp)
  target_link_libraries(bench_compress PRIVATE ZLIB::ZLIB)
endif()
