# The installer stub (Windows build): its inflaters, its core, the program
# quibstub.exe, and the stub image that both makers embed.

# The stub's inflater, one of two that give the same verdicts and bytes
# (stub/inflate.h): libdeflate's decompressor, which ships, or zlib's
# inflate, which the benchmark measures against it (docs/performance.md).
set(STUB_INFLATER libdeflate CACHE STRING "The installer stub's inflater: libdeflate or zlib")
set_property(CACHE STUB_INFLATER PROPERTY STRINGS libdeflate zlib)

# zlib's inflate (zlib_sources.cmake), compiled here for size: each
# function in a section of its own so the linker keeps only what uncompress
# needs, and no unwind tables. The maker keeps the packaged library.
include(cmake/zlib_sources.cmake)
add_library(quib_stub_zlib STATIC ${ZLIB_INFLATE_SOURCES})
target_include_directories(quib_stub_zlib SYSTEM PUBLIC ${ZLIB_SOURCE_DIR})
target_compile_definitions(quib_stub_zlib PRIVATE ${ZLIB_INFLATE_DEFINITIONS})
target_compile_options(quib_stub_zlib PRIVATE -Os -ffunction-sections
  -fno-asynchronous-unwind-tables -w)
# The two loops that every inflated byte passes through, the decoder's fast
# path and the Adler-32 check, are compiled for speed: -Os makes the
# installer half as slow again as plain zlib, for a kilobyte of stub.
set_source_files_properties(${ZLIB_SOURCE_DIR}/inffast.c ${ZLIB_SOURCE_DIR}/adler32.c
  PROPERTIES COMPILE_OPTIONS -O2)

# libdeflate's decompressor (cmake/libdeflate.cmake), for a program without
# a C runtime: FREESTANDING leaves it no default allocator (the stub sets
# its own) and no C library headers. Its memcpy and memset (lib/utils.c)
# are the ones that the whole stub calls; its memmove, which nothing calls
# and the link would keep all the same, is patched out.
include(cmake/libdeflate.cmake)
quib_add_libdeflate(quib_stub_libdeflate -Oz -flto -ffunction-sections
  -fno-asynchronous-unwind-tables -DFREESTANDING -w)

# The stub's own sources: -Oz, and LTO with libdeflate across the whole stub
# (docs/performance.md, "Stub size, step by step", tells what each step
# saved). No jump tables: each entry of one is an address that needs a base
# relocation, and the stub's few branches by number are as small as
# compares.
set(STUB_COMPILE_OPTIONS -Oz -flto -fno-jump-tables -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -ffunction-sections)
set(STUB_SYSTEM_LIBRARIES kernel32 user32 advapi32 shell32)

# The two inflaters behind InflateStream, their memory on GlobalAlloc.
add_library(quib_stub_inflate_libdeflate STATIC stub/inflate_libdeflate.cpp
  stub/stub_memory_win32.cpp)
target_link_libraries(quib_stub_inflate_libdeflate PUBLIC quib_stub_libdeflate)
add_library(quib_stub_inflate_zlib STATIC stub/inflate_zlib.cpp stub/stub_memory_win32.cpp)
# zlib's inflate calls memcpy and memset, which a stub without a C runtime
# takes from libdeflate's lib/utils.c, as the shipped stub does.
target_link_libraries(quib_stub_inflate_zlib PUBLIC quib_stub_zlib quib_stub_libdeflate)
foreach(target quib_stub_inflate_libdeflate quib_stub_inflate_zlib)
  target_compile_options(${target} PRIVATE ${STUB_COMPILE_OPTIONS})
endforeach()
set(STUB_INFLATE quib_stub_inflate_${STUB_INFLATER})

# The stub's core, built with the stub's flags, linked with the shipped
# inflater by the stub and by the tests that run it on the real Win32 API.
add_library(quib_stub_core_objects OBJECT
  stub/command_line.cpp
  stub/install_log.cpp
  stub/last_error_win32.cpp
  stub/install_log_win32.cpp
  stub/end_run_win32.cpp
  stub/package_loader.cpp
  format/package_parser.cpp
  stub/path_variables.cpp
  stub/path_environment_win32.cpp
  stub/registry_text.cpp
  stub/text_search.cpp
  stub/package_check.cpp
  stub/target_path.cpp
  stub/file_placement.cpp
  stub/install_run.cpp
  stub/command_start.cpp
  stub/command_start_win32.cpp
  stub/elevation.cpp
  stub/uninstall_entry.cpp
  stub/install_record.cpp
  stub/uninstall.cpp
  format/uninstall_record.cpp
  stub/install_dialog.cpp
  stub/host_directory.cpp
  stub/system_dlls.cpp)
target_compile_options(quib_stub_core_objects PRIVATE ${STUB_COMPILE_OPTIONS})
add_library(quib_stub_core STATIC $<TARGET_OBJECTS:quib_stub_core_objects>)
# Only KnownDLLs, which Windows always loads from its system directory;
# comctl32 is loaded at run time (stub/system_dlls.h).
target_link_libraries(quib_stub_core PUBLIC ${STUB_INFLATE} ${STUB_SYSTEM_LIBRARIES})

# The install dialog and the package icon; the icon is drawn by make_icon.py.
enable_language(RC)
set(STUB_ICON ${CMAKE_BINARY_DIR}/resources/package.ico)
add_custom_command(OUTPUT ${STUB_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
  COMMAND python3 ${CMAKE_SOURCE_DIR}/stub/resources/make_icon.py ${STUB_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/stub/resources/make_icon.py
  COMMENT "Drawing the package icon")
set_source_files_properties(stub/resources/quibstub.rc PROPERTIES OBJECT_DEPENDS
  "${STUB_ICON};${CMAKE_SOURCE_DIR}/stub/resources/quibstub.manifest")

# libdeflate's licence asks for its notice in every copy, and every
# QUIBfile carries a copy: its COPYING, byte for byte and terminated by a
# zero, is a constant of the stub, plain text in its read-only .text, which
# the link keeps although nothing reads it (/include).
set(STUB_NOTICE_SOURCE ${CMAKE_BINARY_DIR}/libdeflate_notice.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIBDEFLATE_SOURCE_DIR}/COPYING)
file(READ ${LIBDEFLATE_SOURCE_DIR}/COPYING notice HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," notice "${notice}")
string(REPEAT "0x..," 16 row)
string(REGEX REPLACE "(${row})" "\\1\n" notice "${notice}")
file(CONFIGURE OUTPUT ${STUB_NOTICE_SOURCE} CONTENT
  "// Generated by the build from libdeflate's COPYING; do not edit.\n\
extern \"C\" const char kLibdeflateNotice[] = {\n${notice}0};\n")

# The stub's own import libraries, made by llvm-dlltool from the lists in
# stub/imports: in lld's short form, whose call thunks the link adds only
# for functions called through them. mingw-w64's import libraries bring a
# thunk for every function imported, which the stub never calls (its calls
# go through the import address table) and which the link cannot drop: 8
# bytes of code and a base relocation for each. The lists name every
# function the stub imports: one missing from them still links, from
# mingw-w64's library, thunk and all, and belongs in its list.
set(STUB_IMPORT_LIBRARIES "")
foreach(dll kernel32 user32 advapi32 shell32)
  set(def ${CMAKE_SOURCE_DIR}/stub/imports/${dll}.def)
  set(lib ${CMAKE_BINARY_DIR}/stub_imports/lib${dll}.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/stub_imports
    COMMAND llvm-dlltool-${QUIB_LLVM_VERSION} -m i386 -k -d ${def} -l ${lib}
    DEPENDS ${def}
    COMMENT "Making the stub's import library of ${dll}.dll")
  list(APPEND STUB_IMPORT_LIBRARIES ${lib})
endforeach()
add_custom_target(quib_stub_imports DEPENDS ${STUB_IMPORT_LIBRARIES})

# An installer stub `name`: no C runtime at all, no exceptions, sized for
# the download, importing from system DLLs only and not from msvcrt.dll.
# The memcpy and memset that the compiler calls are libdeflate's; any other
# C library function fails the link, with its name (memmove too). It has the
# core objects and the inflater library `inflate`, and reads its package at
# the package offset, or at `ARGV2` when given (the benchmark's stubs with
# other inflaters, which are larger).
function(quib_add_stub name inflate)
  add_executable(${name} WIN32 stub/startup.cpp stub/resources/quibstub.rc ${STUB_NOTICE_SOURCE}
    $<TARGET_OBJECTS:quib_stub_core_objects>)
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/resources)
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${STUB_COMPILE_OPTIONS}>)
  if(ARGC GREATER 2)
    target_compile_definitions(${name} PRIVATE QUIB_STUB_READ_OFFSET=${ARGV2})
  endif()
  # --no-seh: the stub registers no exception handlers, and says so.
  # --large-address-aware: the stub holds a package's compressed data and its
  # largest file at once, and in the 2 GiB that a 32-bit program gets by
  # default, Wine leaves less than 600 MiB in one piece.
  # /merge:.rdata=.text: the constants, and with them the import tables
  # that lld keeps among them, go into the code's read-only section; each
  # section is padded to 512 bytes in the file, so one section fewer saves
  # up to 512 bytes.
  # The map (<build>/win32/NAME.map) tells where each byte of it comes from.
  target_link_options(${name} PRIVATE -Oz -flto -nostdlib -Wl,-e,_StubEntry@0 -Wl,--gc-sections
    -s -Wl,--no-seh -Wl,--large-address-aware -Wl,-Xlink=/merge:.rdata=.text
    -Wl,-Xlink=/include:_kLibdeflateNotice -Wl,-Map,${CMAKE_BINARY_DIR}/${name}.map)
  target_link_libraries(${name} PRIVATE ${inflate} ${STUB_IMPORT_LIBRARIES})
  # The PE headers right behind the DOS header, without lld's DOS program:
  # with four sections they then fit in 512 bytes instead of 1,024.
  # The file as lld left it stays beside the map, for the test of the move.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${name}.lld.exe
    COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/compact_pe_headers.py $<TARGET_FILE:${name}>
    VERBATIM)
  add_dependencies(${name} quib_stub_imports)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${STUB_IMPORT_LIBRARIES})
endfunction()

quib_add_stub(quibstub ${STUB_INFLATE})
set_target_properties(quibstub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_BIN_DIR})

# The stub image: the stub's bytes padded to the package offset, as a C++
# array (stub_image.cmake), for both makers.
set(STUB_IMAGE_SOURCE ${CMAKE_BINARY_DIR}/stub_image.cpp)
add_custom_command(OUTPUT ${STUB_IMAGE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DSTUB=$<TARGET_FILE:quibstub>
    -DPACKAGE_OFFSET=${QUIB_PACKAGE_OFFSET}
    -DOUT=${STUB_IMAGE_SOURCE} -P ${CMAKE_SOURCE_DIR}/cmake/stub_image.cmake
  DEPENDS quibstub ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/cmake/stub_image.cmake
  COMMENT "Embedding the installer stub as the stub image")
