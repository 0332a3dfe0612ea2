# pe_dump(FILE VAR [OPTION...]): sets VAR to what ${OBJDUMP} -p, with any
# further OPTIONs, prints about the Windows program FILE (its PE headers and
# imports); stops the script when objdump fails.
function(pe_dump file var)
  execute_process(COMMAND ${OBJDUMP} -p ${ARGN} ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
  endif()
  set(${var} "${dump}" PARENT_SCOPE)
endfunction()

# pe_require_flags(FILE DUMP FIELD MASK NAME): stops the script unless the PE
# header field FIELD in DUMP, pe_dump's output for FILE, has all the bits
# MASK set. FIELD is Characteristics (the file header) or DllCharacteristics
# (the optional header); NAME names the flags in the message.
function(pe_require_flags file dump field mask name)
  # At the start of a line, so that Characteristics is not found inside
  # DllCharacteristics.
  string(REGEX MATCH "(^|\n)${field}[ \t]+(0x)?([0-9a-fA-F]+)" line "${dump}")
  if(NOT line)
    message(FATAL_ERROR "${file} shows no ${field}")
  endif()
  math(EXPR set "0x${CMAKE_MATCH_3} & ${mask}")
  if(NOT set EQUAL ${mask})
    message(FATAL_ERROR "${file} has ${field} 0x${CMAKE_MATCH_3}, without ${name} (${mask})")
  endif()
endfunction()
