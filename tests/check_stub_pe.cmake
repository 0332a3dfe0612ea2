# Fails unless the installer stub looks like any ordinary Windows program to
# the loader and to a virus scanner: sections of the usual names, none both
# writable and executable, FileAlignment 512, Windows 4.0 as the oldest it runs on, its base
# relocations kept (so
# that it can load at a randomised address), ASLR and DEP flags set, and imports from
# the four system DLLs it calls and no other.
#   cmake -DOBJDUMP=... -DSTUB=quibstub.exe -P check_stub_pe.cmake
include(${CMAKE_CURRENT_LIST_DIR}/pe_dump.cmake)
pe_dump(${STUB} dump -h)

# Expects `regex` in the dump; else fails with `what`.
function(expect regex what)
  if(NOT dump MATCHES "${regex}")
    message(FATAL_ERROR "${STUB}: ${what}")
  endif()
endfunction()

expect("FileAlignment[ \t]+00000200\n" "FileAlignment is not 512")
expect("SectionAlignment[ \t]+00001000\n" "SectionAlignment is not 4096")
# It asks for no newer Windows than 4.0, whatever the linker's default.
expect("\nMajorOSystemVersion[ \t]+4\nMinorOSystemVersion[ \t]+0\n" "asks for a Windows newer than 4.0")
expect("\nMajorSubsystemVersion[ \t]+4\nMinorSubsystemVersion[ \t]+0\n"
  "asks for a subsystem newer than 4.0")
expect("Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation Directory" "no base relocations")
expect("\nCharacteristics 0x[0-9a-f]*[02468ace]\n" "relocations stripped (IMAGE_FILE_RELOCS_STRIPPED)")
pe_require_flags(${STUB} "${dump}" DllCharacteristics 0x140 "DYNAMIC_BASE and NX_COMPAT")
# Exactly the DLLs whose functions it calls: no msvcrt.dll, which it does
# not need, and nothing that a call it no longer makes once pulled in.
string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${dump}")
set(imports "")
foreach(entry IN LISTS entries)
  string(REPLACE "DLL Name: " "" dll "${entry}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" dll)
  list(APPEND imports ${dll})
endforeach()
list(SORT imports)
if(NOT imports STREQUAL "advapi32.dll;kernel32.dll;shell32.dll;user32.dll")
  message(FATAL_ERROR "${STUB}: imports ${imports}, not advapi32, kernel32, shell32 and user32")
endif()

# Each section: "  N name size vma lma offset align" and its flags line.
string(REGEX MATCHALL " +[0-9]+ ([.a-z]+) +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ +2\\*\\*[0-9]+\n +[A-Z, ]+"
  sections "${dump}")
list(LENGTH sections count)
if(count EQUAL 0)
  message(FATAL_ERROR "${STUB}: no sections found")
endif()
foreach(section IN LISTS sections)
  string(REGEX MATCH "^ +[0-9]+ ([.a-z]+)" _ "${section}")
  set(name ${CMAKE_MATCH_1})
  if(NOT name MATCHES "^\\.(text|rdata|data|bss|idata|rsrc|reloc)$")
    message(FATAL_ERROR "${STUB}: unusual section ${name}")
  endif()
  if(section MATCHES "CODE" AND NOT section MATCHES "READONLY")
    message(FATAL_ERROR "${STUB}: section ${name} is both writable and executable")
  endif()
  message(STATUS "${STUB}: section ${name}")
endforeach()
