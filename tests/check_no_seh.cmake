# Fails unless the given Windows program declares that it registers no
# structured exception handlers (IMAGE_DLLCHARACTERISTICS_NO_SEH).
#   cmake -DOBJDUMP=... -DFILE=quibstub.exe -P check_no_seh.cmake
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${FILE}")
endif()
string(REGEX MATCH "DllCharacteristics[ \t]+([0-9a-fA-F]+)" line "${dump}")
if(NOT line)
  message(FATAL_ERROR "${FILE} shows no DllCharacteristics")
endif()
math(EXPR no_seh "0x${CMAKE_MATCH_1} & 0x400")
if(no_seh EQUAL 0)
  message(FATAL_ERROR "${FILE} has DllCharacteristics 0x${CMAKE_MATCH_1}, without NO_SEH (0x400)")
endif()
