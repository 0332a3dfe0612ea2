# Benchmark programs: the corpus generator and the baselines that the maker
# and the installer are measured against, and the installer stub with the
# inflater that does not ship (bench/run.py).
if(WIN32)
  # The installer's baselines: one program that only inflates a QUIBfile's
  # streams with zlib and writes them, linked twice: with kernel32 alone,
  # and with every DLL that the installer stub imports, whose start-up
  # Wine charges to each program (bench/stub_dlls.cpp).
  add_executable(bench_uncompress bench/uncompress_baseline.cpp)
  target_link_libraries(bench_uncompress PRIVATE ZLIB::ZLIB)
  add_executable(bench_uncompress_stub_dlls bench/uncompress_baseline.cpp bench/stub_dlls.cpp)
  target_link_libraries(bench_uncompress_stub_dlls PRIVATE ZLIB::ZLIB ${STUB_SYSTEM_LIBRARIES})
  # The limit under Wine: only creating and writing the same files, from
  # memory, with the stub's DLLs.
  add_executable(bench_write_stub_dlls bench/write_baseline.cpp bench/stub_dlls.cpp)
  target_link_libraries(bench_write_stub_dlls PRIVATE ${STUB_SYSTEM_LIBRARIES})
  # The shipped inflater alone against the baselines' zlib.
  add_executable(bench_inflate_time bench/inflate_time.cpp)
  target_link_libraries(bench_inflate_time PRIVATE ${STUB_INFLATE} ZLIB::ZLIB)
  # The stub with the other inflater, reading its package at 32,768.
  if(STUB_INFLATER STREQUAL "libdeflate")
    set(other_inflater zlib)
  else()
    set(other_inflater libdeflate)
  endif()
  quib_add_stub(bench_quibstub_${other_inflater} quib_stub_inflate_${other_inflater} 32768)
  # The Windows maker's baseline: one-shot compress, file after file.
  add_executable(bench_compress bench/compress_baseline.cpp)
  target_link_libraries(bench_compress PRIVATE ZLIB::ZLIB)
else()
  # bench/run.py takes the package offset of this build from here
  # (tools/bench.sh).
  file(WRITE ${CMAKE_BINARY_DIR}/bench/package_offset "${QUIB_PACKAGE_OFFSET}\n")
  add_executable(bench_corpus bench/make_corpus.cpp)
  add_executable(bench_compress bench/compress_baseline.cpp)
  target_link_libraries(bench_compress PRIVATE ZLIB::ZLIB)
  # The maker's work on several cores without its order and output.
  find_package(Threads REQUIRED)
  add_executable(bench_compress_parallel bench/compress_parallel.cpp)
  target_link_libraries(bench_compress_parallel PRIVATE ZLIB::ZLIB Threads::Threads)
endif()
