# The native (Linux) half of the build: the Windows build as a sub-build,
# then the Linux maker with the stub image that the sub-build made.
include(ExternalProject)

set(WIN32_BUILD_DIR ${CMAKE_BINARY_DIR}/win32)
set(STUB_IMAGE_SOURCE ${WIN32_BUILD_DIR}/stub_image.cpp)
ExternalProject_Add(win32
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${WIN32_BUILD_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DQUIB_BIN_DIR=${QUIB_BIN_DIR}
    -DQUIB_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${STUB_IMAGE_SOURCE})

find_package(ZLIB REQUIRED)
set(ZLIB_LIBRARY_FOR_MAKER ZLIB::ZLIB)
set(MAKER_PLATFORM_SOURCE maker/platform_posix.cpp)
set(MAKER_PLATFORM_TEST_SOURCE maker/platform_posix_test.cpp tests/test_platform_posix.cpp)
set(TEST_MAIN_SOURCE tests/gtest_main.cpp)
include(cmake/maker.cmake)
add_dependencies(quib_stub_image win32)

gtest_discover_tests(maker_tests TEST_PREFIX "linux." DISCOVERY_TIMEOUT 60)

# End-to-end runs of both makers on the same scripts.
add_executable(maker_e2e_tests tests/maker_e2e_test.cpp tests/test_util.cpp tests/gtest_main.cpp)
target_link_libraries(maker_e2e_tests PRIVATE gtest ZLIB::ZLIB)
add_dependencies(maker_e2e_tests smidquib win32)
target_compile_definitions(maker_e2e_tests PRIVATE
  "QUIB_MAKER=\"$<TARGET_FILE:smidquib>\""
  "QUIB_MAKER_EXE=\"${QUIB_BIN_DIR}/smidquib.exe\""
  "QUIB_WINE=\"${WIN32_BUILD_DIR}/wine-run\""
  "QUIB_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
gtest_discover_tests(maker_e2e_tests TEST_PREFIX "e2e." DISCOVERY_TIMEOUT 60)

# The Windows build's tests join this ctest run.
file(WRITE ${CMAKE_BINARY_DIR}/win32_tests.cmake
  "if(EXISTS \"${WIN32_BUILD_DIR}/CTestTestfile.cmake\")\n"
  "  include(\"${WIN32_BUILD_DIR}/CTestTestfile.cmake\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/win32_tests.cmake)

add_test(NAME build.stub_image
  COMMAND ${CMAKE_COMMAND} -DSCRIPT=${CMAKE_SOURCE_DIR}/cmake/stub_image.cmake
    -DFORMAT_HEADER=${CMAKE_SOURCE_DIR}/format/quib_format.h
    -DWORK=${CMAKE_BINARY_DIR}/stub_image_test -P ${CMAKE_SOURCE_DIR}/tests/stub_image_test.cmake)
# Writes onto a full file system: a small tmpfs that a fixture mounts (as
# root), which also backs drive Q: of the Wine prefix for the Windows tests.
set(QUIB_FULL_DISK ${CMAKE_BINARY_DIR}/full-disk)
foreach(step setup cleanup)
  add_test(NAME full_disk.${step} COMMAND ${CMAKE_SOURCE_DIR}/tests/full_disk.sh ${step}
    ${QUIB_FULL_DISK} ${WIN32_BUILD_DIR}/wine-run ${CMAKE_BINARY_DIR}/wineprefix)
endforeach()
set_tests_properties(full_disk.setup PROPERTIES FIXTURES_SETUP full_disk)
set_tests_properties(full_disk.cleanup PROPERTIES FIXTURES_CLEANUP full_disk)
add_executable(full_disk_tests tests/full_disk_test.cpp tests/test_util.cpp tests/gtest_main.cpp)
target_link_libraries(full_disk_tests PRIVATE gtest ZLIB::ZLIB)
target_compile_definitions(full_disk_tests PRIVATE
  "QUIB_FULL_DISK=\"${QUIB_FULL_DISK}\""
  "QUIB_MAKER=\"$<TARGET_FILE:smidquib>\""
  "QUIB_MAKER_EXE=\"${QUIB_BIN_DIR}/smidquib.exe\""
  "QUIB_WINE=\"${WIN32_BUILD_DIR}/wine-run\"")
add_dependencies(full_disk_tests smidquib win32)
gtest_discover_tests(full_disk_tests TEST_PREFIX "e2e." DISCOVERY_TIMEOUT 60
  PROPERTIES FIXTURES_REQUIRED full_disk RESOURCE_LOCK full_disk)

include(cmake/bench.cmake)

# The fuzz targets, built by clang in a sub-build of their own
# (cmake/fuzz.cmake); each runs for a short, bounded time from its seed
# corpus in fuzz/corpus. docs/performance.md tells how to run them longer.
find_program(QUIB_CLANGXX clang++)
find_program(QUIB_CLANG clang)
if(QUIB_CLANGXX AND QUIB_CLANG)
  set(FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz)
  ExternalProject_Add(fuzz
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${FUZZ_BUILD_DIR}
    CMAKE_ARGS
      -DQUIB_FUZZ=ON
      -DCMAKE_C_COMPILER=${QUIB_CLANG}
      -DCMAKE_CXX_COMPILER=${QUIB_CLANGXX}
      -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  foreach(target script_reader package_parser)
    add_test(NAME fuzz.${target}
      COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${FUZZ_BUILD_DIR}/${target}_fuzzer
        ${CMAKE_SOURCE_DIR}/fuzz/corpus/${target} ${FUZZ_BUILD_DIR}/run_${target}
        -max_total_time=10)
  endforeach()
else()
  message(WARNING "clang or clang++ not found: the fuzz targets are not built (run tools/setup.sh)")
endif()

include(cmake/distribution.cmake)
