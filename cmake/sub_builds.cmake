# The native build's sub-builds of this same directory, each with a
# compiler of its own. Each builds on every build of this one.
include(ExternalProject)

# quib_add_sub_build(NAME BINARY_DIR [TESTS] CMAKE_ARGS ARGS...
# [BUILD_BYPRODUCTS FILES...]): the sub-build NAME of this source directory
# in BINARY_DIR, configured with the cache settings ARGS and this build's
# QUIB_WERROR, built on every build of this one and never installed. With
# TESTS its tests join this build's ctest run; the file that lists them
# exists once the sub-build has been configured, that is after the first
# build.
function(quib_add_sub_build name binary_dir)
  cmake_parse_arguments(PARSE_ARGV 2 sub "TESTS" "" "CMAKE_ARGS;BUILD_BYPRODUCTS")
  ExternalProject_Add(${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${binary_dir}
    CMAKE_ARGS ${sub_CMAKE_ARGS} -DQUIB_WERROR=${QUIB_WERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${sub_BUILD_BYPRODUCTS})
  if(sub_TESTS)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${binary_dir}/CTestTestfile.cmake)
  endif()
endfunction()

# The Windows build: the installer stub first, then its stub image, which
# this build's smidquib embeds too, then smidquib.exe and the Windows tests.
set(WIN32_BUILD_DIR ${CMAKE_BINARY_DIR}/win32)
set(STUB_IMAGE_SOURCE ${WIN32_BUILD_DIR}/stub_image.cpp)
# CMake keeps the compilers that a build found when it was first
# configured: a Windows build configured with another toolchain file than
# this one is started afresh.
set(WIN32_TOOLCHAIN ${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WIN32_TOOLCHAIN})
file(MD5 ${WIN32_TOOLCHAIN} toolchain_md5)
set(toolchain_stamp ${WIN32_BUILD_DIR}/toolchain.md5)
if(EXISTS ${toolchain_stamp})
  file(READ ${toolchain_stamp} toolchain_old)
elseif(EXISTS ${WIN32_BUILD_DIR}/CMakeCache.txt)
  set(toolchain_old unknown)
else()
  set(toolchain_old ${toolchain_md5})
endif()
if(NOT toolchain_old STREQUAL toolchain_md5)
  message(STATUS "The Windows toolchain changed: the Windows build starts afresh")
  file(REMOVE_RECURSE ${WIN32_BUILD_DIR} ${CMAKE_BINARY_DIR}/win32-prefix)
endif()
file(WRITE ${toolchain_stamp} ${toolchain_md5})
quib_add_sub_build(win32 ${WIN32_BUILD_DIR} TESTS
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${WIN32_TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DQUIB_BIN_DIR=${QUIB_BIN_DIR}
    -DQUIB_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
    -DQUIB_PRODUCTS_ONLY=${QUIB_PRODUCTS_ONLY}
  BUILD_BYPRODUCTS ${STUB_IMAGE_SOURCE})

if(QUIB_PRODUCTS_ONLY)
  return()
endif()

# The sanitizer build: the maker's library and its unit tests with this
# build's compiler, AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, any finding fatal, beside the Windows build
# (it links a stub image of zeros, CMakeLists.txt). Its tests join this
# build's ctest run as asan.*, beside the same tests uninstrumented as
# linux.*.
set(SANITIZE_BUILD_DIR ${CMAKE_BINARY_DIR}/sanitize)
# Debug: with assertions, and unoptimised, which compiles in a quarter of
# the time and still runs the tests in seconds.
set(sanitize_flags "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
quib_add_sub_build(sanitize ${SANITIZE_BUILD_DIR} TESTS
  CMAKE_ARGS
    -DQUIB_SANITIZE=ON
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=Debug
    -DCMAKE_C_FLAGS=${sanitize_flags}
    -DCMAKE_CXX_FLAGS=${sanitize_flags}
    -DCMAKE_EXE_LINKER_FLAGS=${sanitize_flags})

# The fuzz build, with clang (cmake/fuzz.cmake). Each target runs here for
# a short, bounded time from its seed corpus in fuzz/corpus;
# docs/performance.md tells how to run them longer.
find_program(QUIB_CLANGXX clang++)
find_program(QUIB_CLANG clang)
if(QUIB_CLANGXX AND QUIB_CLANG)
  set(FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz)
  quib_add_sub_build(fuzz ${FUZZ_BUILD_DIR}
    CMAKE_ARGS
      -DQUIB_FUZZ=ON
      -DCMAKE_C_COMPILER=${QUIB_CLANG}
      -DCMAKE_CXX_COMPILER=${QUIB_CLANGXX}
      -DCMAKE_BUILD_TYPE=Release)
  foreach(target script_reader package_parser path_variables command_start)
    add_test(NAME fuzz.${target}
      COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${FUZZ_BUILD_DIR}/${target}_fuzzer
        ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target} ${FUZZ_BUILD_DIR}/run_${target}
        -max_total_time=10)
  endforeach()
  # The script reader's target cleans up its scratch directory.
  add_test(NAME fuzz.script_reader_scratch
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/fuzz_scratch_test.sh
      ${FUZZ_BUILD_DIR}/script_reader_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/corpus/script_reader)
  # The package parser as a 32-bit program, from the same seeds.
  add_test(NAME fuzz.package_parser_i686
    COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${FUZZ_BUILD_DIR}/package_parser_i686_fuzzer
      ${CMAKE_SOURCE_DIR}/fuzz/corpus/package_parser ${FUZZ_BUILD_DIR}/run_package_parser_i686
      -max_total_time=10)
  # The reader of --list, --verify and --extract from the package parser's
  # seed corpus.
  add_test(NAME fuzz.quibfile_commands
    COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${FUZZ_BUILD_DIR}/quibfile_commands_fuzzer
      ${CMAKE_SOURCE_DIR}/fuzz/corpus/package_parser ${FUZZ_BUILD_DIR}/run_quibfile_commands
      -max_total_time=10)
  # Both inflaters from one seed corpus of zlib streams.
  foreach(inflater libdeflate zlib)
    add_test(NAME fuzz.inflate_${inflater}
      COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${FUZZ_BUILD_DIR}/inflate_${inflater}_fuzzer
        ${CMAKE_SOURCE_DIR}/fuzz/corpus/inflate ${FUZZ_BUILD_DIR}/run_inflate_${inflater}
        -max_total_time=10)
  endforeach()
else()
  message(WARNING "clang or clang++ not found: the fuzz targets are not built (run tools/setup.sh)")
endif()
