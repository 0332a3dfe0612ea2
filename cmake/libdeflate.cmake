# libdeflate's whole-buffer zlib decompressor, the installer stub's inflater,
# from Debian's libdeflate 1.14 source package (tools/setup.sh fetches it).
# Its sources are copied into the build tree and patched there
# (stub/inflate_libdeflate.patch) so that the decompressor refuses exactly
# the streams that zlib's uncompress refuses. Only the four sources that
# decompression needs are compiled, in their plain C forms
# (stub/libdeflate_i686.h). Both the stub and the inflater's fuzz target
# use quib_add_libdeflate.
set(LIBDEFLATE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/.deps/libdeflate)
if(NOT EXISTS ${LIBDEFLATE_SOURCE_DIR}/lib/deflate_decompress.c)
  message(FATAL_ERROR "libdeflate's sources are missing from ${LIBDEFLATE_SOURCE_DIR}: "
    "run tools/setup.sh")
endif()
set(LIBDEFLATE_PATCH ${CMAKE_SOURCE_DIR}/stub/inflate_libdeflate.patch)
set(LIBDEFLATE_DIR ${CMAKE_BINARY_DIR}/libdeflate)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIBDEFLATE_PATCH})
file(MD5 ${LIBDEFLATE_PATCH} patch_md5)
set(stamp ${LIBDEFLATE_DIR}/patched.stamp)
set(stamp_old "")
if(EXISTS ${stamp})
  file(READ ${stamp} stamp_old)
endif()
if(NOT stamp_old STREQUAL patch_md5)
  find_program(PATCH_PROGRAM patch REQUIRED)
  file(REMOVE_RECURSE ${LIBDEFLATE_DIR})
  file(COPY ${LIBDEFLATE_SOURCE_DIR}/lib ${LIBDEFLATE_SOURCE_DIR}/common_defs.h
    ${LIBDEFLATE_SOURCE_DIR}/libdeflate.h DESTINATION ${LIBDEFLATE_DIR})
  execute_process(COMMAND ${PATCH_PROGRAM} -p1 -s -i ${LIBDEFLATE_PATCH}
    WORKING_DIRECTORY ${LIBDEFLATE_DIR} COMMAND_ERROR_IS_FATAL ANY)
  file(WRITE ${stamp} ${patch_md5})
endif()

# A static library `name` of the decompressor, compiled with `ARGN` as
# its options.
function(quib_add_libdeflate name)
  add_library(${name} STATIC
    ${LIBDEFLATE_DIR}/lib/deflate_decompress.c ${LIBDEFLATE_DIR}/lib/zlib_decompress.c
    ${LIBDEFLATE_DIR}/lib/adler32.c ${LIBDEFLATE_DIR}/lib/utils.c)
  target_include_directories(${name} SYSTEM PUBLIC ${LIBDEFLATE_DIR})
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/stub/libdeflate_i686.h
    ${ARGN})
endfunction()
