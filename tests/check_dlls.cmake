# Fails unless every DLL that the given Windows programs import is one of
# the KnownDLLs, which Windows always loads from its system directory. Any
# other DLL is looked for first in the program's own folder, where a
# downloaded QUIBfile may lie beside whatever a web site dropped there.
#   cmake -DOBJDUMP=... -DFILES="a.exe;b.exe" -P check_dlls.cmake
set(allowed KERNEL32.dll USER32.dll GDI32.dll ADVAPI32.dll SHELL32.dll msvcrt.dll ole32.dll)
include(${CMAKE_CURRENT_LIST_DIR}/pe_dump.cmake)
foreach(file IN LISTS FILES)
  pe_dump(${file} dump)
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
  foreach(entry IN LISTS names)
    string(REPLACE "DLL Name: " "" dll "${entry}")
    string(STRIP "${dll}" dll)
    string(TOUPPER "${dll}" upper)
    set(ok FALSE)
    foreach(a IN LISTS allowed)
      string(TOUPPER "${a}" a)
      if(upper STREQUAL a)
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      message(FATAL_ERROR "${file} depends on ${dll}, which is not one of the KnownDLLs")
    endif()
    message(STATUS "${file}: ${dll}")
  endforeach()
endforeach()
