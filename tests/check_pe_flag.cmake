# Fails unless each given Windows program has the bits MASK set in the PE
# header field FIELD: Characteristics (the file header) or
# DllCharacteristics (the optional header). NAME names the flag in the
# message.
#   cmake [-DREADOBJ=llvm-readobj-16] -DFILES="a.exe;b.exe" -DFIELD=Characteristics -DMASK=0x20
#         -DNAME=LARGE_ADDRESS_AWARE -P check_pe_flag.cmake
include(${CMAKE_CURRENT_LIST_DIR}/pe_dump.cmake)
foreach(file IN LISTS FILES)
  pe_dump(${file} dump)
  pe_require_flags(${file} "${dump}" ${FIELD} ${MASK} ${NAME})
endforeach()
