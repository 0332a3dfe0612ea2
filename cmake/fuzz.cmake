# The fuzz targets: a build of their own (QUIB_FUZZ=ON), with clang, its
# AddressSanitizer and UndefinedBehaviorSanitizer, and libFuzzer. The native
# build runs it as a sub-build; see sub_builds.cmake. Each target is built
# from the shipped sources that it feeds, instrumented as the target is.
set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -g)
set(FUZZ_LIBRARY_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g)

# The maker's library of cmake/maker.cmake, without the stub image, which
# the script reader does not reach.
include(cmake/maker.cmake)
foreach(library quib_format quib_maker)
  target_compile_options(${library} PRIVATE ${FUZZ_LIBRARY_FLAGS})
endforeach()
add_executable(script_reader_fuzzer fuzz/script_reader_fuzzer.cpp)
target_link_libraries(script_reader_fuzzer PRIVATE quib_maker)

add_executable(package_parser_fuzzer
  fuzz/package_parser_fuzzer.cpp
  format/package_parser.cpp)

# The installer stub's decisions, natively: its path variables and target
# paths, and its post-install commands, on a machine held in memory
# (fuzz/stub_environment.cpp stands for the Win32 halves).
add_library(quib_fuzz_stub_decisions STATIC
  fuzz/stub_environment.cpp
  stub/path_variables.cpp
  stub/target_path.cpp
  stub/command_start.cpp
  stub/install_log.cpp)
target_compile_options(quib_fuzz_stub_decisions PRIVATE ${FUZZ_LIBRARY_FLAGS})
add_executable(path_variables_fuzzer fuzz/path_variables_fuzzer.cpp)
add_executable(command_start_fuzzer fuzz/command_start_fuzzer.cpp)
foreach(target path_variables_fuzzer command_start_fuzzer)
  target_link_libraries(${target} PRIVATE quib_fuzz_stub_decisions)
endforeach()

# The package parser once more as a 32-bit program, as the installer runs
# it: its sizes and offsets in 32-bit arithmetic. clang's i386 fuzzer and
# sanitizer runtimes come with libclang-rt-14-dev; the C and C++ libraries
# to link against with the 32-bit packages that tools/setup.sh fuzz
# installs.
include(CheckCXXSourceCompiles)
list(JOIN FUZZ_FLAGS " " fuzz_flags_text)
set(CMAKE_REQUIRED_FLAGS "-m32 ${fuzz_flags_text}")
set(CMAKE_REQUIRED_LINK_OPTIONS -m32 ${FUZZ_FLAGS})
check_cxx_source_compiles("#include <stddef.h>
#include <stdint.h>
extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }"
  QUIB_FUZZ_I686_LINKS)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(QUIB_FUZZ_I686_LINKS)
  add_executable(package_parser_i686_fuzzer
    fuzz/package_parser_fuzzer.cpp
    format/package_parser.cpp)
  target_compile_options(package_parser_i686_fuzzer PRIVATE -m32 ${FUZZ_FLAGS})
  target_link_options(package_parser_i686_fuzzer PRIVATE -m32 ${FUZZ_FLAGS})
else()
  message(WARNING "clang cannot link 32-bit fuzz targets: package_parser_i686_fuzzer is not "
    "built (run tools/setup.sh fuzz)")
endif()

# The reader of --list, --verify and --extract, from the maker's library.
add_executable(quibfile_commands_fuzzer fuzz/quibfile_commands_fuzzer.cpp)
target_link_libraries(quibfile_commands_fuzzer PRIVATE quib_maker)

# The stub's two inflaters, each against the system's zlib: libdeflate's
# decompressor as the stub builds it (cmake/libdeflate.cmake), and zlib's
# inflate from the stub's zlib sources with the stub's options, its names
# prefixed (Z_PREFIX) so that they do not meet the system's zlib.
include(cmake/libdeflate.cmake)
quib_add_libdeflate(quib_fuzz_libdeflate ${FUZZ_FLAGS} -w)
add_executable(inflate_libdeflate_fuzzer
  fuzz/inflate_fuzzer.cpp
  stub/inflate_libdeflate.cpp
  stub/stub_memory_posix.cpp)
target_link_libraries(inflate_libdeflate_fuzzer PRIVATE quib_fuzz_libdeflate ZLIB::ZLIB)

include(cmake/zlib_sources.cmake)
add_library(quib_fuzz_zlib STATIC ${ZLIB_INFLATE_SOURCES}
  stub/inflate_zlib.cpp stub/stub_memory_posix.cpp)
target_include_directories(quib_fuzz_zlib BEFORE PRIVATE ${ZLIB_SOURCE_DIR})
target_compile_definitions(quib_fuzz_zlib PRIVATE Z_PREFIX ${ZLIB_INFLATE_DEFINITIONS})
target_compile_options(quib_fuzz_zlib PRIVATE ${FUZZ_FLAGS} $<$<COMPILE_LANGUAGE:C>:-w>)
add_executable(inflate_zlib_fuzzer fuzz/inflate_fuzzer.cpp)
target_link_libraries(inflate_zlib_fuzzer PRIVATE quib_fuzz_zlib ZLIB::ZLIB)

foreach(target script_reader_fuzzer package_parser_fuzzer quibfile_commands_fuzzer
    inflate_libdeflate_fuzzer inflate_zlib_fuzzer path_variables_fuzzer command_start_fuzzer)
  target_compile_options(${target} PRIVATE ${FUZZ_FLAGS})
  target_link_options(${target} PRIVATE ${FUZZ_FLAGS})
endforeach()
