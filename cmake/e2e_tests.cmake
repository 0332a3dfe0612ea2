# The native build's end-to-end tests: both makers run on the same scripts,
# writes onto a full file system, the exit codes as docs/windows.md shows
# them, the stub image step, and two builds of the programs compared.

add_executable(maker_e2e_tests tests/maker_e2e_test.cpp tests/name_rules_e2e_test.cpp
  tests/tree_e2e_test.cpp tests/quibfile_commands_e2e_test.cpp tests/mistakes_e2e_test.cpp
  tests/both_makers.cpp tests/package_builder.cpp tests/package_reader.cpp tests/test_util.cpp
  tests/gtest_main.cpp)
target_link_libraries(maker_e2e_tests PRIVATE gtest ZLIB::ZLIB)
add_dependencies(maker_e2e_tests smidquib win32)
target_compile_definitions(maker_e2e_tests PRIVATE
  "QUIB_MAKER=\"$<TARGET_FILE:smidquib>\""
  "QUIB_MAKER_EXE=\"${QUIB_BIN_DIR}/smidquib.exe\""
  "QUIB_WINE=\"${WIN32_BUILD_DIR}/wine-run\""
  "QUIB_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
gtest_discover_tests(maker_e2e_tests TEST_PREFIX "e2e." DISCOVERY_TIMEOUT 120)

# Both makers and the installer in the locales of several code pages, which
# tools/setup.sh generates.
# Both makers' conversions of every character (code_page_table, built in
# both builds) are compared too.
add_executable(code_page_e2e_tests tests/code_page_e2e_test.cpp
  tests/code_page_table_e2e_test.cpp tests/both_makers.cpp tests/package_reader.cpp
  tests/test_util.cpp tests/gtest_main.cpp)
target_link_libraries(code_page_e2e_tests PRIVATE gtest ZLIB::ZLIB)
add_dependencies(code_page_e2e_tests smidquib code_page_table win32)
target_compile_definitions(code_page_e2e_tests PRIVATE
  "QUIB_MAKER=\"$<TARGET_FILE:smidquib>\""
  "QUIB_MAKER_EXE=\"${QUIB_BIN_DIR}/smidquib.exe\""
  "QUIB_LINUX_TABLE=\"$<TARGET_FILE:code_page_table>\""
  "QUIB_WINDOWS_TABLE=\"${WIN32_BUILD_DIR}/code_page_table.exe\""
  "QUIB_WINE=\"${WIN32_BUILD_DIR}/wine-run\"")
gtest_discover_tests(code_page_e2e_tests TEST_PREFIX "e2e." DISCOVERY_TIMEOUT 120)

# A small tmpfs that a fixture mounts (as root), which also backs drive Q:
# of the Wine prefix for the Windows build's full-disk tests.
set(QUIB_FULL_DISK ${CMAKE_BINARY_DIR}/full-disk)
foreach(step setup cleanup)
  add_test(NAME full_disk.${step} COMMAND ${CMAKE_SOURCE_DIR}/tests/full_disk.sh ${step}
    ${QUIB_FULL_DISK} ${WIN32_BUILD_DIR}/wine-run ${CMAKE_BINARY_DIR}/wineprefix)
endforeach()
set_tests_properties(full_disk.setup PROPERTIES FIXTURES_SETUP full_disk)
set_tests_properties(full_disk.cleanup PROPERTIES FIXTURES_CLEANUP full_disk)
add_executable(full_disk_tests tests/full_disk_test.cpp tests/both_makers.cpp
  tests/package_builder.cpp tests/test_util.cpp tests/gtest_main.cpp)
target_link_libraries(full_disk_tests PRIVATE gtest ZLIB::ZLIB)
target_compile_definitions(full_disk_tests PRIVATE
  "QUIB_FULL_DISK=\"${QUIB_FULL_DISK}\""
  "QUIB_MAKER=\"$<TARGET_FILE:smidquib>\""
  "QUIB_MAKER_EXE=\"${QUIB_BIN_DIR}/smidquib.exe\""
  "QUIB_WINE=\"${WIN32_BUILD_DIR}/wine-run\"")
add_dependencies(full_disk_tests smidquib win32)
gtest_discover_tests(full_disk_tests TEST_PREFIX "e2e." DISCOVERY_TIMEOUT 120
  PROPERTIES FIXTURES_REQUIRED full_disk RESOURCE_LOCK full_disk)

# The exit codes of docs/windows.md: its table, and its transcript run
# under Wine as it stands.
add_test(NAME e2e.docs_exit_codes
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/exit_codes_doc_test.sh ${CMAKE_SOURCE_DIR}
    $<TARGET_FILE:smidquib> ${WIN32_BUILD_DIR}/wine-run)

add_test(NAME build.stub_image
  COMMAND ${CMAKE_COMMAND} -DSCRIPT=${CMAKE_SOURCE_DIR}/cmake/stub_image.cmake
    -DPACKAGE_OFFSET=${QUIB_PACKAGE_OFFSET}
    -DWORK=${CMAKE_BINARY_DIR}/stub_image_test -P ${CMAKE_SOURCE_DIR}/tests/stub_image_test.cmake)

# Two builds of the programs from copies of the source in two folders give
# the same bytes.
add_test(NAME build.reproducible
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/reproducible_build.sh ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/reproducible 4)
set_tests_properties(build.reproducible PROPERTIES PROCESSORS 4)

# The set-up's fetch of Debian source packages, against a small archive of
# the test's own.
add_test(NAME build.source_packages
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/source_packages_test.sh ${CMAKE_SOURCE_DIR}
    ${CMAKE_BINARY_DIR}/source_packages_test)

# tools/fuzz.sh names the fuzzer, its seeds and its work directory relative
# to the source directory; the script reader's target changes its own
# directory, and must still find them.
if(TARGET fuzz)
  file(RELATIVE_PATH fuzz_dir ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME fuzz.relative_paths
    COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${fuzz_dir}/script_reader_fuzzer
      fuzz/corpus/script_reader ${fuzz_dir}/run_relative_paths -runs=200
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()

# The sources follow .clang-format, and every shell script passes
# shellcheck (tools/lint.sh).
foreach(check format shell)
  add_test(NAME lint.${check} COMMAND bash ${CMAKE_SOURCE_DIR}/tools/lint.sh ${check})
endforeach()
