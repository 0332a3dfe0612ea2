# Fails unless each given Windows program has the bits MASK set in the PE
# header field FIELD: Characteristics (the file header) or
# DllCharacteristics (the optional header). NAME names the flag in the
# message.
#   cmake -DOBJDUMP=... -DFILES="a.exe;b.exe" -DFIELD=Characteristics -DMASK=0x20
#         -DNAME=LARGE_ADDRESS_AWARE -P check_pe_flag.cmake
include(${CMAKE_CURRENT_LIST_DIR}/pe_dump.cmake)
foreach(file IN LISTS FILES)
  pe_dump(${file} dump)
  # At the start of a line, so that Characteristics is not found inside
  # DllCharacteristics.
  string(REGEX MATCH "(^|\n)${FIELD}[ \t]+(0x)?([0-9a-fA-F]+)" line "${dump}")
  if(NOT line)
    message(FATAL_ERROR "${file} shows no ${FIELD}")
  endif()
  math(EXPR set "0x${CMAKE_MATCH_3} & ${MASK}")
  if(NOT set EQUAL ${MASK})
    message(FATAL_ERROR "${file} has ${FIELD} 0x${CMAKE_MATCH_3}, without ${NAME} (${MASK})")
  endif()
endforeach()
