# Fails unless every DLL that the given Windows programs import is one of
# the KnownDLLs, which Windows always loads from its system directory. Any
# other DLL is looked for first in the program's own folder, where a
# downloaded QUIBfile may lie beside whatever a web site dropped there.
#   cmake [-DREADOBJ=llvm-readobj-16] -DFILES="a.exe;b.exe" -P check_dlls.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll msvcrt.dll ole32.dll)
include(${CMAKE_CURRENT_LIST_DIR}/pe_dump.cmake)
foreach(file IN LISTS FILES)
  pe_dump(${file} dump)
  pe_imports("${dump}" dlls)
  if(NOT dlls)
    message(FATAL_ERROR "${file} shows no imports")
  endif()
  foreach(dll IN LISTS dlls)
    if(NOT dll IN_LIST allowed)
      message(FATAL_ERROR "${file} depends on ${dll}, which is not one of the KnownDLLs")
    endif()
    message(STATUS "${file}: ${dll}")
  endforeach()
endforeach()
