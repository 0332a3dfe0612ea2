# The installer stub and its tests (Windows build only).

set(STUB_ZLIB /usr/i686-w64-mingw32/lib/libz.a)
set(STUB_COMPILE_OPTIONS -Os -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-asynchronous-unwind-tables -ffunction-sections)

# The stub's core, built with the stub's flags, linked by the stub and by
# the tests that run it on the real Win32 API.
add_library(quib_stub_core STATIC
  stub/package_loader.cpp
  stub/path_variables.cpp
  stub/file_placement.cpp
  stub/install_run.cpp)
target_compile_options(quib_stub_core PRIVATE ${STUB_COMPILE_OPTIONS})
target_link_libraries(quib_stub_core PUBLIC ${STUB_ZLIB} kernel32 user32 advapi32)

# The installer stub: no C runtime start-up, no exceptions, sized for the
# download. msvcrt.dll, a system DLL, gives zlib and the compiler's
# generated code their few C functions (malloc, free, memcpy, memset).
add_executable(quibstub WIN32 stub/startup.cpp)
target_compile_options(quibstub PRIVATE ${STUB_COMPILE_OPTIONS})
target_link_options(quibstub PRIVATE -nostdlib -Wl,-e,_StubEntry@0 -Wl,--gc-sections -s)
target_link_libraries(quibstub PRIVATE quib_stub_core ${STUB_ZLIB} msvcrt kernel32 user32 advapi32)
set_target_properties(quibstub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_BIN_DIR})
