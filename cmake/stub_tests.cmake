# The Windows build's tests of the installer stub, on the real Win32 API
# under Wine, its windows on the test display. They make their packages with
# the Windows maker's library.

add_library(quib_stub_test_util STATIC
  tests/stub_test_util.cpp tests/stub_dialog_driver.cpp tests/screenshot.cpp
  tests/package_reader.cpp tests/test_util.cpp tests/test_platform_win32.cpp
  tests/add_file.cpp)
target_link_libraries(quib_stub_test_util PUBLIC quib_maker gtest)

# Helper programs that the tests start: the stub's core in a process of its
# own, and a stand-in for post-install commands.
add_executable(install_runner tests/stub_install_runner.cpp)
target_link_libraries(install_runner PRIVATE quib_stub_core)
add_executable(record_args tests/stub_record_args.cpp)
# A DLL that records being loaded, planted beside QUIBfiles under the names
# of system DLLs, and a program that loads a DLL by its bare name.
add_library(marker_dll SHARED tests/marker_dll.c)
set_target_properties(marker_dll PROPERTIES PREFIX "")
target_link_options(marker_dll PRIVATE -Wl,--kill-at)
add_executable(load_dll tests/stub_load_dll.cpp)

# In-process tests that touch nothing shared.
add_executable(stub_tests
  stub/command_line_test.cpp
  stub/install_log_test.cpp
  stub/end_run_test.cpp
  stub/package_loader_test.cpp
  stub/path_variables_test.cpp
  stub/text_search_test.cpp
  stub/file_placement_test.cpp
  stub/package_check_test.cpp
  stub/install_dialog_test.cpp
  stub/inflate_test.cpp
  stub/elevation_test.cpp
  tests/gtest_main_win32.cpp)
target_link_libraries(stub_tests PRIVATE quib_stub_core quib_stub_test_util comctl32)
target_compile_definitions(stub_tests PRIVATE
  "QUIB_INFLATE_CORPUS=\"${CMAKE_SOURCE_DIR}/fuzz/corpus/inflate\"")
# The double-byte case runs only under its code page, below.
gtest_discover_tests(stub_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  TEST_FILTER "-FindLastOfTest.StepsOverSecondBytesOfDoubleByteCharacters")
# Under a double-byte ANSI code page, which Wine takes from the locale that
# the program starts with.
add_test(NAME win32.FindLastOfTest.DoubleByteCodePage
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=ja_JP.SJIS QUIB_EXPECT_ACP=932
    ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:stub_tests>
    --gtest_filter=FindLastOfTest.StepsOverSecondBytesOfDoubleByteCharacters)

# Tests that change the registry or the prefix's network folder: one at a
# time, and never beside another test that does.
add_executable(stub_prefix_tests
  stub/path_variables_registry_test.cpp
  stub/file_placement_network_test.cpp
  stub/host_directory_test.cpp
  tests/gtest_main_win32.cpp)
target_link_libraries(stub_prefix_tests PRIVATE quib_stub_core quib_stub_test_util)
gtest_discover_tests(stub_prefix_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES RESOURCE_LOCK wine_registry)

# Whole install runs in child processes, with their message boxes answered
# for real.
add_executable(stub_install_tests
  stub/file_placement_install_test.cpp
  tests/gtest_main_win32.cpp)
target_link_libraries(stub_install_tests PRIVATE quib_stub_test_util)
add_dependencies(stub_install_tests install_runner record_args)
gtest_discover_tests(stub_install_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)

# Post-install commands. They plant C:\Program.exe and read $PROGRAMFILES
# from the registry: one at a time, never beside a test that changes it.
add_executable(stub_command_tests
  stub/install_run_test.cpp
  tests/gtest_main_win32.cpp)
target_link_libraries(stub_command_tests PRIVATE quib_stub_test_util)
add_dependencies(stub_command_tests install_runner record_args)
gtest_discover_tests(stub_command_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES RESOURCE_LOCK wine_registry)

# QUIBfiles run whole through the install dialog, operated with window
# messages.
add_executable(stub_dialog_tests
  tests/install_dialog_e2e_test.cpp
  tests/install_dialog_browse_e2e_test.cpp
  tests/gtest_main_win32.cpp)
target_link_libraries(stub_dialog_tests PRIVATE quib_stub_test_util comctl32 shell32)
add_dependencies(stub_dialog_tests record_args)
gtest_discover_tests(stub_dialog_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)

# QUIBfiles started with the switches of deployment tools, and from folders
# of any name.
add_executable(stub_switches_tests tests/stub_switches_test.cpp tests/own_file_e2e_test.cpp
  tests/gtest_main_win32.cpp)
target_link_libraries(stub_switches_tests PRIVATE quib_stub_test_util)
add_dependencies(stub_switches_tests record_args)
gtest_discover_tests(stub_switches_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)

# QUIBfiles whose install directory needs administrator rights: an
# immutable directory that the fixture makes and always unmakes.
set(QUIB_IMMUTABLE_DIR ${CMAKE_BINARY_DIR}/immutable)
foreach(step setup cleanup)
  add_test(NAME win32.immutable_dir.${step}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/immutable_dir.sh ${step} ${QUIB_IMMUTABLE_DIR})
endforeach()
set_tests_properties(win32.immutable_dir.setup PROPERTIES FIXTURES_SETUP immutable_dir)
set_tests_properties(win32.immutable_dir.cleanup PROPERTIES FIXTURES_CLEANUP immutable_dir)
add_executable(stub_elevation_tests tests/elevation_e2e_test.cpp tests/gtest_main_win32.cpp)
target_link_libraries(stub_elevation_tests PRIVATE quib_stub_test_util)
target_compile_definitions(stub_elevation_tests PRIVATE
  "QUIB_IMMUTABLE_DIR=\"${QUIB_IMMUTABLE_DIR}\"")
gtest_discover_tests(stub_elevation_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES FIXTURES_REQUIRED immutable_dir)

# QUIBfiles run beside planted DLLs, with Wine told to look for comctl32.dll
# and uxtheme.dll where Windows looks first for any DLL that is not one of
# its KnownDLLs: in the program's own folder.
add_executable(stub_planting_tests
  tests/dll_planting_test.cpp
  tests/gtest_main_win32.cpp)
target_link_libraries(stub_planting_tests PRIVATE quib_stub_test_util)
add_dependencies(stub_planting_tests marker_dll load_dll)
gtest_discover_tests(stub_planting_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES ENVIRONMENT "QUIB_DLL_OVERRIDES=comctl32,uxtheme=n,b")

# The installer's start-up under changed registry values, and the demo
# package made by smidquib.exe from examples/, whose dialog is photographed
# into <build>/screenshots.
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

# The uninstall entry and the uninstaller that every install leaves, run
# whole, and started by Wine's own uninstaller program. Their message boxes
# come and go in the middle of the screen, where the picture of the /? box
# is taken (stub_texts_tests, below): never beside it.
add_executable(stub_uninstall_tests tests/uninstall_e2e_test.cpp tests/gtest_main_win32.cpp)
target_link_libraries(stub_uninstall_tests PRIVATE quib_stub_test_util)
gtest_discover_tests(stub_uninstall_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES RESOURCE_LOCK screen_middle)

# Attacks on the package loader: every cut point of a package.
add_executable(package_sweep_tests tests/package_sweep_test.cpp tests/gtest_main_win32.cpp)
target_link_libraries(package_sweep_tests PRIVATE quib_stub_core quib_stub_test_util)
add_dependencies(package_sweep_tests record_args)
gtest_discover_tests(package_sweep_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)

# The installer on a full drive: drive Q: on the small tmpfs of the native
# build's full_disk fixture.
add_executable(full_disk_install_tests tests/full_disk_install_test.cpp tests/gtest_main_win32.cpp)
target_link_libraries(full_disk_install_tests PRIVATE quib_stub_test_util)
gtest_discover_tests(full_disk_install_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES FIXTURES_REQUIRED full_disk RESOURCE_LOCK full_disk)

# The Windows programs may import KnownDLLs only.
add_test(NAME win32.system_dlls_only
  COMMAND ${CMAKE_COMMAND} -DREADOBJ=llvm-readobj-${QUIB_LLVM_VERSION}
    "-DFILES=$<TARGET_FILE:smidquib>;$<TARGET_FILE:quibstub>"
    -P ${CMAKE_SOURCE_DIR}/tests/check_dlls.cmake)
add_test(NAME win32.large_address_aware
  COMMAND ${CMAKE_COMMAND} -DREADOBJ=llvm-readobj-${QUIB_LLVM_VERSION}
    "-DFILES=$<TARGET_FILE:smidquib>;$<TARGET_FILE:quibstub>" -DFIELD=Characteristics
    -DMASK=0x20 -DNAME=LARGE_ADDRESS_AWARE -P ${CMAKE_SOURCE_DIR}/tests/check_pe_flag.cmake)
# The installer stub's file looks like any ordinary Windows program.
add_test(NAME win32.stub_pe_layout
  COMMAND ${CMAKE_COMMAND} -DREADOBJ=llvm-readobj-${QUIB_LLVM_VERSION} -DSTUB=$<TARGET_FILE:quibstub>
    -P ${CMAKE_SOURCE_DIR}/tests/check_stub_pe.cmake)
# The stub's headers in its first 512 bytes, moved there from lld's layout
# with nothing else changed.
add_test(NAME win32.stub_compact_headers
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/compact_pe_headers_test.py
    ${CMAKE_SOURCE_DIR}/cmake/compact_pe_headers.py ${CMAKE_BINARY_DIR}/quibstub.lld.exe
    $<TARGET_FILE:quibstub>)
# Every QUIBfile carries libdeflate's licence notice.
add_test(NAME win32.stub_carries_libdeflate_notice
  COMMAND ${CMAKE_COMMAND} -DSTUB=$<TARGET_FILE:quibstub> -DNOTICE=${LIBDEFLATE_SOURCE_DIR}/COPYING
    -P ${CMAKE_SOURCE_DIR}/tests/check_stub_notice.cmake)
# The stub's manifest, taken out of the stub, is one that Windows accepts
# (Wine ignores a malformed one, where Windows refuses to start the
# program), and the check refuses each kind of fault.
add_test(NAME win32.stub_manifest
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/check_manifest.py $<TARGET_FILE:quibstub>)
add_test(NAME win32.stub_manifest_check_refuses_faults
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/check_manifest_test.py $<TARGET_FILE:quibstub>
    ${CMAKE_SOURCE_DIR}/stub/resources/quibstub.manifest)
add_test(NAME win32.stub_registers_no_seh_handlers
  COMMAND ${CMAKE_COMMAND} -DREADOBJ=llvm-readobj-${QUIB_LLVM_VERSION} -DFILES=$<TARGET_FILE:quibstub>
    -DFIELD=DllCharacteristics -DMASK=0x400 -DNAME=NO_SEH
    -P ${CMAKE_SOURCE_DIR}/tests/check_pe_flag.cmake)

# What people read of the installer besides its dialog: the /? box, whose
# picture goes to <build>/screenshots, and the sample log of
# docs/windows.md, against a run of the demo package.
add_executable(stub_texts_tests tests/stub_texts_e2e_test.cpp tests/gtest_main_win32.cpp)
target_link_libraries(stub_texts_tests PRIVATE quib_stub_test_util)
add_dependencies(stub_texts_tests smidquib)
target_compile_definitions(stub_texts_tests PRIVATE
  "QUIB_MAKER_EXE=\"${QUIB_BIN_DIR}/smidquib.exe\""
  "QUIB_EXAMPLES_DIR=\"${CMAKE_SOURCE_DIR}/examples\""
  "QUIB_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\""
  "QUIB_SCREENSHOT_DIR=\"${build_root}/screenshots\"")
gtest_discover_tests(stub_texts_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES RESOURCE_LOCK screen_middle)

# The tests above run in the build's 64-bit prefix, where the stub runs
# under WOW64 as on 64-bit Windows 10 and 11 (cmake/wine-run.in). These run
# a second time, as win32on32.*, in a 32-bit prefix (QUIB_WINEARCH=win32),
# as on 32-bit Windows 10: the stub's units, its registry and path
# lookups, its commands, switches, elevation and start-up. docs/building.md tells what
# each costs. The lists are read in the 64-bit prefix; each prefix has its
# registry to itself, so the locks are the 32-bit prefix's own.
set(ON_WIN32 ENVIRONMENT QUIB_WINEARCH=win32)
gtest_discover_tests(stub_tests TEST_PREFIX "win32on32." DISCOVERY_TIMEOUT 120
  TEST_FILTER "-FindLastOfTest.StepsOverSecondBytesOfDoubleByteCharacters"
  PROPERTIES ${ON_WIN32})
foreach(target stub_prefix_tests stub_command_tests)
  gtest_discover_tests(${target} TEST_PREFIX "win32on32." DISCOVERY_TIMEOUT 120
    PROPERTIES ${ON_WIN32} RESOURCE_LOCK wine_registry_win32)
endforeach()
gtest_discover_tests(stub_switches_tests TEST_PREFIX "win32on32." DISCOVERY_TIMEOUT 120
  PROPERTIES ${ON_WIN32})
gtest_discover_tests(stub_uninstall_tests TEST_PREFIX "win32on32." DISCOVERY_TIMEOUT 120
  PROPERTIES ${ON_WIN32})
gtest_discover_tests(stub_elevation_tests TEST_PREFIX "win32on32." DISCOVERY_TIMEOUT 120
  PROPERTIES ${ON_WIN32} FIXTURES_REQUIRED immutable_dir)
# The demo's photograph is the 64-bit prefix's alone.
gtest_discover_tests(stub_startup_tests TEST_PREFIX "win32on32." DISCOVERY_TIMEOUT 120
  TEST_FILTER "-StartupTest.DemoPackageInstallsThroughItsDialog"
  PROPERTIES ${ON_WIN32} RESOURCE_LOCK wine_registry_win32)
