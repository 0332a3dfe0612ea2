# The installer stub and its tests (Windows build only).

# The installer stub: no C runtime, no exceptions, sized for the download.
add_executable(quibstub WIN32 stub/startup.cpp)
target_compile_options(quibstub PRIVATE -Os -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections)
target_link_options(quibstub PRIVATE -nostdlib -Wl,-e,_StubEntry@0 -Wl,--gc-sections -s)
target_link_libraries(quibstub PRIVATE kernel32 user32)
set_target_properties(quibstub PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIB_BIN_DIR})

