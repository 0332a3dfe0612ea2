# The fuzz targets: a build of their own (QUIB_FUZZ=ON), with clang, its
# AddressSanitizer and UndefinedBehaviorSanitizer, and libFuzzer. The native
# build runs it as a sub-build; see sub_builds.cmake. Each target compiles the
# shipped sources that it feeds.
find_package(ZLIB REQUIRED)
set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -g)

add_executable(script_reader_fuzzer
  fuzz/script_reader_fuzzer.cpp
  maker/script_reader.cpp
  maker/file_table.cpp
  maker/install_limit.cpp
  maker/maker_settings.cpp
  maker/name_rules.cpp
  maker/platform_posix.cpp
  maker/search_list.cpp)
target_link_libraries(script_reader_fuzzer PRIVATE ZLIB::ZLIB)

add_executable(package_parser_fuzzer
  fuzz/package_parser_fuzzer.cpp
  stub/package_parser.cpp)

foreach(target script_reader_fuzzer package_parser_fuzzer)
  target_compile_options(${target} PRIVATE ${FUZZ_FLAGS})
  target_link_options(${target} PRIVATE ${FUZZ_FLAGS})
endforeach()
