# The 32-bit Windows half of the build: the installer stub, its stub image,
# smidquib.exe, and the tests that run under Wine.
if(NOT QUIB_WINEPREFIX)
  set(QUIB_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
endif()
# Every Windows program of the build and its tests runs through this
# wrapper, which keeps a private, booted Wine prefix, a warm wineserver
# and an X display of its own.
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

include(cmake/stub.cmake)

set(STUB_IMAGE_SOURCE ${CMAKE_BINARY_DIR}/stub_image.cpp)
add_custom_command(OUTPUT ${STUB_IMAGE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DSTUB=$<TARGET_FILE:quibstub>
    -DFORMAT_HEADER=${CMAKE_SOURCE_DIR}/format/quib_format.h
    -DOUT=${STUB_IMAGE_SOURCE} -P ${CMAKE_SOURCE_DIR}/cmake/stub_image.cmake
  DEPENDS quibstub ${CMAKE_SOURCE_DIR}/format/quib_format.h ${CMAKE_SOURCE_DIR}/cmake/stub_image.cmake
  COMMENT "Embedding the installer stub as the stub image")

# zlib from the mingw-w64 package, linked by path so that no zlib1.dll is
# needed; the C++ runtime is linked statically for the same reason.
set(ZLIB_LIBRARY_FOR_MAKER /usr/i686-w64-mingw32/lib/libz.a)
set(MAKER_PLATFORM_SOURCE maker/platform_win32.cpp)
set(MAKER_PLATFORM_TEST_SOURCE tests/test_platform_win32.cpp)
set(TEST_MAIN_SOURCE tests/gtest_main_win32.cpp)
add_link_options(-static)
include(cmake/maker.cmake)

gtest_discover_tests(maker_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)
quib_stub_tests()
include(cmake/robustness.cmake)

# The Windows programs may depend on system DLLs only.
add_test(NAME win32.system_dlls_only
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=i686-w64-mingw32-objdump
    "-DFILES=$<TARGET_FILE:smidquib>;$<TARGET_FILE:quibstub>"
    -P ${CMAKE_SOURCE_DIR}/tests/check_dlls.cmake)
include(cmake/bench.cmake)
