# Checks the stub image step: a stub that fits is padded to exactly the
# package offset; one that does not fit, or that would fit a smaller
# multiple of 512, stops the build with a message that names the offset it
# needs.
#   cmake -DSCRIPT=stub_image.cmake -DPACKAGE_OFFSET=N -DWORK=dir -P stub_image_test.cmake
file(MAKE_DIRECTORY "${WORK}")
set(offset ${PACKAGE_OFFSET})

# Runs the stub image step on a stub of `size` bytes, "MZ!" and then "x".
# Sets rc, err and (when it succeeded) bytes, the image's byte list.
function(make_image size)
  math(EXPR rest "${size} - 3")
  string(REPEAT "x" ${rest} filler)
  file(WRITE "${WORK}/stub.exe" "MZ!${filler}")
  file(REMOVE "${WORK}/stub.cpp")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSTUB=${WORK}/stub.exe
    -DPACKAGE_OFFSET=${offset} -DOUT=${WORK}/stub.cpp -P ${SCRIPT}
    RESULT_VARIABLE code OUTPUT_VARIABLE said ERROR_VARIABLE text)
  string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
  set(rc ${code} PARENT_SCOPE)
  set(out "${said}" PARENT_SCOPE)
  set(err "${text}" PARENT_SCOPE)
  if(code EQUAL 0)
    file(READ "${WORK}/stub.cpp" source)
    string(REGEX MATCHALL "0x[0-9a-f][0-9a-f]," list "${source}")
    set(bytes "${list}" PARENT_SCOPE)
  elseif(EXISTS "${WORK}/stub.cpp")
    message(FATAL_ERROR "a refused stub of ${size} bytes was embedded")
  endif()
endfunction()

# A stub that fills the offset, and the smallest one that it still suits:
# their bytes, then zeros up to the offset.
math(EXPR smallest "${offset} - 511")
foreach(size ${offset} ${smallest})
  make_image(${size})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "a stub of ${size} bytes was refused: ${err}")
  endif()
  string(CONCAT report "-- The installer stub is ${size} bytes; the package data starts at "
    "byte ${offset} (QUIB_PACKAGE_OFFSET in CMakeLists.txt)\n")
  if(NOT out STREQUAL report)
    message(FATAL_ERROR "the stub image step said \"${out}\", not \"${report}\"")
  endif()
  list(LENGTH bytes count)
  if(NOT count EQUAL offset)
    message(FATAL_ERROR "the stub image has ${count} bytes, not ${offset}")
  endif()
  math(EXPR last "${size} - 1")
  list(SUBLIST bytes 0 4 head)
  list(GET bytes ${last} last_byte)
  if(NOT head STREQUAL "0x4d,;0x5a,;0x21,;0x78," OR NOT last_byte STREQUAL "0x78,")
    message(FATAL_ERROR "the stub image of a ${size}-byte stub starts with ${head}")
  endif()
  if(size LESS offset)
    list(GET bytes ${size} pad)
    math(EXPR end "${offset} - 1")
    list(GET bytes ${end} end_byte)
    if(NOT pad STREQUAL "0x00," OR NOT end_byte STREQUAL "0x00,")
      message(FATAL_ERROR "the stub image of a ${size}-byte stub is not padded with zeros")
    endif()
  endif()
endforeach()

# A stub of `size` bytes is refused with a message that matches `reason`
# and names the offset `needed`.
function(expect_refusal size reason needed)
  make_image(${size})
  if(rc EQUAL 0)
    message(FATAL_ERROR "a stub of ${size} bytes was embedded at the offset ${offset}")
  endif()
  if(NOT err MATCHES "${reason}" OR NOT err MATCHES "to ${needed}")
    message(FATAL_ERROR "unclear message for a stub of ${size} bytes: ${err}")
  endif()
endfunction()

# One byte too many: refused, with the next multiple of 512 named.
math(EXPR too_big "${offset} + 1")
math(EXPR next "${offset} + 512")
expect_refusal(${too_big} "larger than the package offset ${offset}" ${next})
# A stub that would fit 512 bytes lower: refused, with that offset named.
math(EXPR lower "${offset} - 512")
expect_refusal(${lower} "not the smallest multiple of 512" ${lower})
