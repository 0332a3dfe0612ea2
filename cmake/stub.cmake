# The installer stub and its tests (Windows build only).

# zlib's inflate for the stub, compiled here for size from Debian's zlib
# source package (tools/setup.sh fetches it): each function in a section of
# its own so the linker keeps only what uncompress needs, no gzip code, no
# unwind tables. The maker keeps the packaged library.
set(ZLIB_SOURCE_DIR ${CMAKE_SOURCE_DIR}/.deps/zlib)
if(NOT EXISTS ${ZLIB_SOURCE_DIR}/inflate.c)
  message(FATAL_ERROR "zlib's sources are missing from ${ZLIB_SOURCE_DIR}: run tools/setup.sh")
endif()
add_library(quib_stub_zlib STATIC
  ${ZLIB_SOURCE_DIR}/adler32.c ${ZLIB_SOURCE_DIR}/inffast.c ${ZLIB_SOURCE_DIR}/inflate.c
  ${ZLIB_SOURCE_DIR}/inftrees.c ${ZLIB_SOURCE_DIR}/uncompr.c ${ZLIB_SOURCE_DIR}/zutil.c)
target_include_directories(quib_stub_zlib SYSTEM PUBLIC ${ZLIB_SOURCE_DIR})
# BUILDFIXED: the fixed Huffman tables are built at run time, in zero-filled
# memory, instead of being stored in the file.
target_compile_definitions(quib_stub_zlib PRIVATE NO_GZIP BUILDFIXED)
target_compile_options(quib_stub_zlib PRIVATE -Os -ffunction-sections
  -fno-asynchronous-unwind-tables -w)
# The two loops that every inflated byte passes through, the decoder's fast
# path and the Adler-32 check, are compiled for speed: -Os makes the
# installer half as slow again as plain zlib, for a kilobyte of stub.
set_source_files_properties(${ZLIB_SOURCE_DIR}/inffast.c ${ZLIB_SOURCE_DIR}/adler32.c
  PROPERTIES COMPILE_OPTIONS -O2)
set(STUB_ZLIB quib_stub_zlib)
# No -fdata-sections: with it, mingw puts zero-initialised globals into
# .data sections, where the package settings would take file space.
set(STUB_COMPILE_OPTIONS -Os -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -ffunction-sections)

# The stub's core, built with the stub's flags, linked by the stub and by
# the tests that run it on the real Win32 API.
add_library(quib_stub_core STATIC
  stub/package_loader.cpp
  stub/package_parser.cpp
  stub/path_variables.cpp
  stub/registry_text.cpp
  stub/file_placement.cpp
  stub/install_run.cpp
  stub/install_dialog.cpp
  stub/host_directory.cpp)
target_compile_options(quib_stub_core PRIVATE ${STUB_COMPILE_OPTIONS})
target_link_libraries(quib_stub_core PUBLIC ${STUB_ZLIB}
  kernel32 user32 advapi32 gdi32 comctl32 shell32 ole32)

# The installer stub: no C runtime start-up, no exceptions, sized for the
# download. msvcrt.dll, a system DLL, gives zlib and the compiler's
# generated code their few C functions (malloc, free, memcpy, memset).
# The dialog and the package icon; the icon is drawn by make_icon.py.
enable_language(RC)
set(STUB_ICON ${CMAKE_BINARY_DIR}/resources/package.ico)
add_custom_command(OUTPUT ${STUB_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND python3 ${CMAKE_SOURCE_DIR}/stub/resources/make_icon.py ${STUB_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/stub/resources/make_icon.py
  COMMENT "Drawing the package icon")
set_source_files_properties(stub/resources/quibstub.rc PROPERTIES OBJECT_DEPENDS ${STUB_ICON})

add_executable(quibstub WIN32 stub/startup.cpp stub/resources/quibstub.rc)
target_include_directories(quibstub PRIVATE ${CMAKE_BINARY_DIR}/resources)
target_compile_options(quibstub PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${STUB_COMPILE_OPTIONS}>)
# The linker's default layout with fewer sections; see merge_sections.py.
find_program(STUB_LD i686-w64-mingw32-ld REQUIRED)
set(STUB_LINKER_SCRIPT ${CMAKE_BINARY_DIR}/stub_sections.ld)
execute_process(
  COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/merge_sections.py ${STUB_LD} ${STUB_LINKER_SCRIPT}
  COMMAND_ERROR_IS_FATAL ANY)
target_link_options(quibstub PRIVATE -nostdlib -Wl,-e,_StubEntry@0 -Wl,--gc-sections -s
  -Wl,-T,${STUB_LINKER_SCRIPT})
set_property(TARGET quibstub APPEND PROPERTY LINK_DEPENDS ${STUB_LINKER_SCRIPT})
target_link_libraries(quibstub PRIVATE quib_stub_core ${STUB_ZLIB} msvcrt
  kernel32 user32 advapi32 gdi32 comctl32 shell32 ole32)
set_target_properties(quibstub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_BIN_DIR})

# Tests of the stub's core, on the real Win32 API under Wine. They link the
# Windows maker to make their packages, so they come after it; see
# win32.cmake.
function(quib_stub_tests)
  add_library(quib_stub_test_util STATIC
    tests/stub_test_util.cpp tests/stub_dialog_driver.cpp tests/screenshot.cpp
    tests/test_util.cpp tests/test_platform_win32.cpp)
  target_link_libraries(quib_stub_test_util PUBLIC quib_maker gtest)

  # Helper programs that the tests start: the stub's core in a process of
  # its own, and a stand-in for post-install commands.
  add_executable(install_runner tests/stub_install_runner.cpp)
  target_link_libraries(install_runner PRIVATE quib_stub_core)
  add_executable(record_args tests/stub_record_args.cpp)

  # In-process tests that touch nothing shared.
  add_executable(stub_tests
    stub/package_loader_test.cpp
    stub/path_variables_test.cpp
    stub/file_placement_test.cpp
    stub/install_dialog_test.cpp
    tests/screenshot_test.cpp
    tests/gtest_main_win32.cpp)
  target_link_libraries(stub_tests PRIVATE quib_stub_core quib_stub_test_util comctl32)
  # The double-byte case runs only under its code page, below.
  gtest_discover_tests(stub_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
    TEST_FILTER "-FindLastOfTest.StepsOverSecondBytesOfDoubleByteCharacters")
  # Under a double-byte ANSI code page, which Wine takes from the locale
  # that the program starts with.
  add_test(NAME win32.FindLastOfTest.DoubleByteCodePage
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=ja_JP.SJIS QUIB_EXPECT_ACP=932
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:stub_tests>
      --gtest_filter=FindLastOfTest.StepsOverSecondBytesOfDoubleByteCharacters)

  # Tests that change the registry or the prefix's network folder: one at
  # a time, and never beside another test that does.
  add_executable(stub_prefix_tests
    stub/path_variables_registry_test.cpp
    stub/file_placement_network_test.cpp
    stub/host_directory_test.cpp
    tests/gtest_main_win32.cpp)
  target_link_libraries(stub_prefix_tests PRIVATE quib_stub_core quib_stub_test_util)
  gtest_discover_tests(stub_prefix_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
    PROPERTIES RESOURCE_LOCK wine_registry)

  # Whole install runs in child processes, with their message boxes
  # answered for real.
  add_executable(stub_install_tests
    stub/file_placement_install_test.cpp
    stub/install_run_test.cpp
    tests/gtest_main_win32.cpp)
  target_link_libraries(stub_install_tests PRIVATE quib_stub_test_util)
  add_dependencies(stub_install_tests install_runner record_args)
  gtest_discover_tests(stub_install_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)

  # QUIBfiles run whole through the install dialog, on the test display,
  # operated with window messages.
  add_executable(stub_dialog_tests
    tests/install_dialog_e2e_test.cpp
    tests/gtest_main_win32.cpp)
  target_link_libraries(stub_dialog_tests PRIVATE quib_stub_test_util comctl32)
  add_dependencies(stub_dialog_tests record_args)
  gtest_discover_tests(stub_dialog_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)

  # The installer's start-up under changed registry values, and the demo
  # package made by smidquib.exe from examples/, whose dialog is
  # photographed into <build>/screenshots.
  get_filename_component(build_root ${QUIB_BIN_DIR} DIRECTORY)
  add_executable(stub_startup_tests
    tests/startup_e2e_test.cpp
    tests/gtest_main_win32.cpp)
  target_link_libraries(stub_startup_tests PRIVATE quib_stub_test_util)
  add_dependencies(stub_startup_tests record_args smidquib)
  target_compile_definitions(stub_startup_tests PRIVATE
    "QUIB_MAKER_EXE=\"${QUIB_BIN_DIR}/smidquib.exe\""
    "QUIB_EXAMPLES_DIR=\"${CMAKE_SOURCE_DIR}/examples\""
    "QUIB_SCREENSHOT_DIR=\"${build_root}/screenshots\"")
  gtest_discover_tests(stub_startup_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
    PROPERTIES RESOURCE_LOCK wine_registry)
endfunction()
