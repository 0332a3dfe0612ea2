# Fails unless the installer stub looks like any ordinary Windows program to
# the loader and to a virus scanner: sections of the usual names, none both
# writable and executable, FileAlignment 512, Windows 4.0 as the oldest
# Windows it asks for, its base relocations kept (so that it can load at a
# randomised address), ASLR and DEP flags set, and imports from the four
# system DLLs it calls and no other.
#   cmake [-DREADOBJ=llvm-readobj-16] -DSTUB=quibstub.exe -P check_stub_pe.cmake
include(${CMAKE_CURRENT_LIST_DIR}/pe_dump.cmake)
pe_dump(${STUB} dump)
pe_block(${STUB} "${dump}" ImageFileHeader file_header)
pe_block(${STUB} "${dump}" ImageOptionalHeader optional_header)

# Requires the field `field` of the optional header to be `value`; else
# fails with `what`.
function(expect field value what)
  pe_value(${STUB} "${optional_header}" ${field} actual)
  if(NOT actual STREQUAL value)
    message(FATAL_ERROR "${STUB}: ${what} (${field} ${actual})")
  endif()
endfunction()

expect(FileAlignment 512 "FileAlignment is not 512")
expect(SectionAlignment 4096 "SectionAlignment is not 4096")
# It asks for no newer Windows than 4.0, whatever the linker's default.
expect(MajorOperatingSystemVersion 4 "asks for a Windows newer than 4.0")
expect(MinorOperatingSystemVersion 0 "asks for a Windows newer than 4.0")
expect(MajorSubsystemVersion 4 "asks for a subsystem newer than 4.0")
expect(MinorSubsystemVersion 0 "asks for a subsystem newer than 4.0")
pe_value(${STUB} "${optional_header}" BaseRelocationTableSize relocations)
if(relocations EQUAL 0)
  message(FATAL_ERROR "${STUB}: no base relocations")
endif()
pe_value(${STUB} "${file_header}" Characteristics characteristics)
math(EXPR stripped "${characteristics} & 0x1")
if(stripped)
  message(FATAL_ERROR "${STUB}: relocations stripped (IMAGE_FILE_RELOCS_STRIPPED)")
endif()
pe_require_flags(${STUB} "${dump}" DllCharacteristics 0x140 "DYNAMIC_BASE and NX_COMPAT")
# Exactly the DLLs whose functions it calls: no msvcrt.dll, which it does
# not need, and nothing that a call it no longer makes once pulled in.
pe_imports("${dump}" imports)
list(SORT imports)
if(NOT imports STREQUAL "advapi32.dll;kernel32.dll;shell32.dll;user32.dll")
  message(FATAL_ERROR "${STUB}: imports ${imports}, not advapi32, kernel32, shell32 and user32")
endif()

# Each section: its name, and its flags: code (0x20), executable
# (0x20000000), writable (0x80000000).
string(REGEX MATCHALL "\n  Section {[^}]*}" sections "${dump}")
list(LENGTH sections count)
if(count EQUAL 0)
  message(FATAL_ERROR "${STUB}: no sections found")
endif()
foreach(section IN LISTS sections)
  if(NOT section MATCHES "\n    Name: ([^ \n]+)")
    message(FATAL_ERROR "${STUB}: a section without a name")
  endif()
  set(name ${CMAKE_MATCH_1})
  if(NOT name MATCHES "^\\.(text|rdata|data|bss|idata|rsrc|reloc)$")
    message(FATAL_ERROR "${STUB}: unusual section ${name}")
  endif()
  if(NOT section MATCHES "\n    Characteristics \\[ \\((0x[0-9A-F]+)\\)")
    message(FATAL_ERROR "${STUB}: section ${name} shows no flags")
  endif()
  math(EXPR runs "${CMAKE_MATCH_1} & 0x20000020")
  math(EXPR writable "${CMAKE_MATCH_1} & 0x80000000")
  if(runs AND writable)
    message(FATAL_ERROR "${STUB}: section ${name} is both writable and executable")
  endif()
  message(STATUS "${STUB}: section ${name}")
endforeach()
