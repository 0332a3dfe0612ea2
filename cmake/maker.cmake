# The maker, for whichever platform this build is for. Expects
# STUB_IMAGE_SOURCE (the generated stub image), ZLIB_LIBRARY_FOR_MAKER and
# MAKER_PLATFORM_SOURCE to be set.
add_library(quib_format STATIC format/package_writer.cpp)

add_library(quib_stub_image STATIC ${STUB_IMAGE_SOURCE})
set_source_files_properties(${STUB_IMAGE_SOURCE} PROPERTIES GENERATED TRUE)

add_library(quib_maker STATIC
  maker/driver.cpp
  maker/file_table.cpp
  maker/script_reader.cpp
  ${MAKER_PLATFORM_SOURCE})
target_link_libraries(quib_maker PUBLIC quib_format quib_stub_image ${ZLIB_LIBRARY_FOR_MAKER})

add_executable(smidquib maker/smidquib_main.cpp)
target_link_libraries(smidquib PRIVATE quib_maker)
set_target_properties(smidquib PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_BIN_DIR})

# Unit tests of the maker: the same sources on both platforms.
add_executable(maker_tests
  format/package_writer_test.cpp
  maker/file_table_test.cpp
  maker/script_reader_test.cpp
  tests/test_util.cpp
  ${MAKER_PLATFORM_TEST_SOURCE}
  ${TEST_MAIN_SOURCE})
target_link_libraries(maker_tests PRIVATE quib_maker gtest)
