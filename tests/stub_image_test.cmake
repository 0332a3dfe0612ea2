# Checks the stub image step: a stub that fits is padded to exactly the
# package offset, and one that does not stops the build with a message that
# names the offset it needs.
#   cmake -DSCRIPT=stub_image.cmake -DFORMAT_HEADER=quib_format.h -DWORK=dir -P stub_image_test.cmake
file(MAKE_DIRECTORY "${WORK}")
file(STRINGS "${FORMAT_HEADER}" offset_line REGEX "^#define QUIB_PACKAGE_OFFSET [0-9]+$")
string(REGEX REPLACE "^#define QUIB_PACKAGE_OFFSET ([0-9]+)$" "\\1" offset "${offset_line}")

# A three-byte stub: its bytes, then zeros up to the offset.
file(WRITE "${WORK}/small.exe" "MZ!")
execute_process(COMMAND ${CMAKE_COMMAND} -DSTUB=${WORK}/small.exe -DFORMAT_HEADER=${FORMAT_HEADER}
  -DOUT=${WORK}/small.cpp -P ${SCRIPT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a small stub was refused: ${err}")
endif()
file(READ "${WORK}/small.cpp" source)
string(REGEX MATCHALL "0x[0-9a-f][0-9a-f]," bytes "${source}")
list(LENGTH bytes count)
if(NOT count EQUAL offset)
  message(FATAL_ERROR "the stub image has ${count} bytes, not ${offset}")
endif()
list(SUBLIST bytes 0 4 head)
if(NOT head STREQUAL "0x4d,;0x5a,;0x21,;0x00,")
  message(FATAL_ERROR "the stub image starts with ${head}")
endif()

# One byte too many: refused, with the next multiple of 512 named.
math(EXPR too_big "${offset} + 1")
math(EXPR needed "(${too_big} + 511) / 512 * 512")
string(REPEAT "x" ${too_big} big)
file(WRITE "${WORK}/big.exe" "${big}")
execute_process(COMMAND ${CMAKE_COMMAND} -DSTUB=${WORK}/big.exe -DFORMAT_HEADER=${FORMAT_HEADER}
  -DOUT=${WORK}/big.cpp -P ${SCRIPT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR EXISTS "${WORK}/big.cpp")
  message(FATAL_ERROR "a stub larger than the package offset was embedded")
endif()
string(REGEX REPLACE "[ \t\n]+" " " err "${err}")
if(NOT err MATCHES "larger than the package offset ${offset}" OR NOT err MATCHES "to ${needed}")
  message(FATAL_ERROR "unclear message for a stub that does not fit: ${err}")
endif()
