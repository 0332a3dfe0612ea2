# Cross toolchain: 32-bit Windows programs, run under Wine. Debian's clang
# and lld for the i686-w64-mingw32 target, over mingw-w64's headers and
# libraries and the C++ library of Debian's mingw-w64 g++ (POSIX threads);
# clang makes the installer stub smaller than g++ does (docs/building.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUIB_LLVM_VERSION 16)
set(CMAKE_C_COMPILER clang-${QUIB_LLVM_VERSION})
set(CMAKE_CXX_COMPILER clang++-${QUIB_LLVM_VERSION})
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# LLVM's archiver indexes the LTO objects of the stub's libraries.
set(CMAKE_AR llvm-ar-${QUIB_LLVM_VERSION})
set(CMAKE_RANLIB llvm-ranlib-${QUIB_LLVM_VERSION})
# clang does not find Debian's mingw-w64 g++ by itself: its C++ headers and
# libraries are taken from where that g++ keeps them, and winpthreads, on
# which its libstdc++ builds its threads, is named as g++ names it.
execute_process(COMMAND i686-w64-mingw32-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(gcc_dir ${libgcc} DIRECTORY)
set(CMAKE_CXX_FLAGS_INIT "-isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/i686-w64-mingw32 -isystem ${gcc_dir}/include/c++/backward")
# lld's defaults that differ from GNU ld's are set to GNU ld's: Windows 4.0
# as the oldest that the programs ask for (lld: 6.0, Vista) and a 2 MiB
# stack (lld: 1 MiB). lld marks them TERMINAL_SERVER_AWARE, as Microsoft's
# linker does: they need no per-user Windows directory on a terminal server.
string(JOIN " " link_flags -fuse-ld=lld-${QUIB_LLVM_VERSION} -L${gcc_dir} -lpthread
  -Wl,--major-os-version,4 -Wl,--minor-os-version,0 -Wl,--major-subsystem-version,4
  -Wl,--minor-subsystem-version,0 -Wl,--stack,2097152)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${link_flags}")
endforeach()
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
