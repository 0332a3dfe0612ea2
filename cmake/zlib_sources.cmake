# zlib's inflate as the installer stub compiles it, from Debian's zlib source
# package (tools/setup.sh fetches it), for the stub (stub.cmake) and for its
# fuzz target (fuzz.cmake): the sources that uncompress needs, and the
# definitions that leave out the gzip code (NO_GZIP), build the fixed Huffman
# tables at run time in zero-filled memory instead of storing them in the
# file (BUILDFIXED), and take the memory from stub/inflate_zlib.cpp
# (MY_ZCALLOC).
set(ZLIB_SOURCE_DIR ${CMAKE_SOURCE_DIR}/.deps/zlib)
if(NOT EXISTS ${ZLIB_SOURCE_DIR}/inflate.c)
  message(FATAL_ERROR "zlib's sources are missing from ${ZLIB_SOURCE_DIR}: run tools/setup.sh")
endif()
set(ZLIB_INFLATE_SOURCES
  ${ZLIB_SOURCE_DIR}/adler32.c ${ZLIB_SOURCE_DIR}/inffast.c ${ZLIB_SOURCE_DIR}/inflate.c
  ${ZLIB_SOURCE_DIR}/inftrees.c ${ZLIB_SOURCE_DIR}/uncompr.c ${ZLIB_SOURCE_DIR}/zutil.c)
set(ZLIB_INFLATE_DEFINITIONS NO_GZIP BUILDFIXED MY_ZCALLOC)
