# Fails unless the installer stub carries libdeflate's licence notice, its
# COPYING byte for byte and terminated by a zero, as plain text that anyone
# can read out of a QUIBfile.
#   cmake -DSTUB=quibstub.exe -DNOTICE=COPYING -P check_stub_notice.cmake
file(READ "${STUB}" stub HEX)
file(READ "${NOTICE}" notice HEX)
if(notice STREQUAL "")
  message(FATAL_ERROR "${NOTICE} is empty")
endif()
string(FIND "${stub}" "${notice}00" at)
# A hex digit pair per byte: a match at an odd digit is no match.
math(EXPR odd "${at} % 2")
if(at LESS 0 OR odd)
  message(FATAL_ERROR "${STUB} does not carry the notice of ${NOTICE}")
endif()
math(EXPR offset "${at} / 2")
message(STATUS "${STUB}: the notice of ${NOTICE} at file offset ${offset}")
