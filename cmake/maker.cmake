# The maker, smidquib, and its unit tests, for whichever platform this build
# is for: the same sources but for the platform layer. The stub image
# (STUB_IMAGE_SOURCE) comes from the Windows build's stub.cmake. The fuzz
# build (cmake/fuzz.cmake) takes the library alone.

# zlib, ZLIB::ZLIB for the maker and every program that compresses or
# inflates with it; in the Windows build the mingw-w64 package's static
# library, so that no zlib1.dll is needed.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
if(WIN32)
  set(platform win32)
  set(platform_test_sources maker/platform_win32_test.cpp maker/text_encoding_win32_test.cpp
    tests/memory_stream_win32.cpp tests/test_platform_win32.cpp)
  set(test_main tests/gtest_main_win32.cpp)
  set(test_prefix win32.)
else()
  set(platform posix)
  find_package(Threads REQUIRED)
  set(maker_threads Threads::Threads)
  set(platform_test_sources maker/platform_posix_test.cpp tests/memory_stream_posix.cpp
    tests/test_platform_posix.cpp)
  set(test_main tests/gtest_main.cpp)
  if(QUIB_SANITIZE)
    set(test_prefix asan.)
  else()
    set(test_prefix linux.)
  endif()
endif()

add_library(quib_format STATIC format/package_parser.cpp format/package_writer.cpp
  format/uninstall_record.cpp)

# The fuzz build has no stub image and takes the maker's library alone.
set(maker_stub_image "")
if(STUB_IMAGE_SOURCE)
  add_library(quib_stub_image STATIC ${STUB_IMAGE_SOURCE})
  if(TARGET win32)
    add_dependencies(quib_stub_image win32)  # the sub-build that makes the image
  endif()
  set(maker_stub_image quib_stub_image)
endif()

add_library(quib_maker STATIC
  maker/command_program.cpp
  maker/code_page_fixes.cpp
  maker/compress_queue.cpp
  maker/disk.cpp
  maker/driver.cpp
  maker/explain.cpp
  maker/extract_paths.cpp
  maker/file_table.cpp
  maker/quibfile_commands.cpp
  maker/install_limit.cpp
  maker/keywords.cpp
  maker/maker_options.cpp
  maker/maker_settings.cpp
  maker/name_case.cpp
  maker/name_case_table.cpp
  maker/name_rules.cpp
  maker/package_check.cpp
  maker/package_listing.cpp
  maker/package_output.cpp
  maker/package_text.cpp
  maker/quibfile_reader.cpp
  maker/script_reader.cpp
  maker/search_list.cpp
  maker/text_encoding.cpp
  maker/text_encoding_${platform}.cpp
  maker/platform_${platform}.cpp
  maker/threads_${platform}.cpp)
target_link_libraries(quib_maker PUBLIC quib_format ${maker_stub_image} ZLIB::ZLIB
  ${maker_threads})
if(NOT STUB_IMAGE_SOURCE)
  return()
endif()

add_executable(smidquib maker/smidquib_main.cpp)
target_link_libraries(smidquib PRIVATE quib_maker)
set_target_properties(smidquib PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_BIN_DIR})
if(WIN32)
  # The maker holds the largest file that the installer takes together with
  # its compression bound, two blocks of about 512 MiB: more than Wine
  # leaves in the 2 GiB that a 32-bit program gets by default. Large address
  # aware, it gets 4 GiB on 64-bit Windows and under Wine.
  target_link_options(smidquib PRIVATE -Wl,--large-address-aware)
endif()

if(QUIB_PRODUCTS_ONLY)
  return()
endif()
# The unit tests; the sanitizer build builds them too (cmake/sub_builds.cmake).
add_executable(maker_tests
  format/package_writer_test.cpp
  format/path_variables_test.cpp
  format/text_field_test.cpp
  format/uninstall_record_test.cpp
  maker/command_program_test.cpp
  maker/compress_queue_test.cpp
  maker/disk_test.cpp
  maker/extract_paths_test.cpp
  maker/file_table_test.cpp
  maker/install_limit_test.cpp
  maker/keywords_test.cpp
  maker/maker_options_test.cpp
  maker/name_case_test.cpp
  maker/name_rules_test.cpp
  maker/package_check_test.cpp
  maker/package_listing_test.cpp
  maker/package_output_test.cpp
  maker/package_text_test.cpp
  maker/platform_extract_test.cpp
  maker/quibfile_reader_test.cpp
  maker/script_reader_test.cpp
  maker/text_encoding_test.cpp
  tests/memory_disk.cpp
  tests/memory_disk_test.cpp
  tests/package_builder.cpp
  tests/package_reader.cpp
  tests/test_util.cpp
  tests/add_file.cpp
  ${platform_test_sources}
  ${test_main})
target_link_libraries(maker_tests PRIVATE quib_maker gtest)
# In the locale C.UTF-8, whose package code page is 1252 on both platforms.
gtest_discover_tests(maker_tests TEST_PREFIX ${test_prefix} DISCOVERY_TIMEOUT 120
  PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" ENVIRONMENT_MODIFICATION "QUIB_CODEPAGE=unset:")

# The maker's conversions of every character of a code page, which the
# end-to-end tests compare between the two makers (tests/code_page_table.cpp).
add_executable(code_page_table tests/code_page_table.cpp)
target_link_libraries(code_page_table PRIVATE quib_maker)
