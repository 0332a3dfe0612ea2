# pe_dump(FILE VAR): sets VAR to what ${OBJDUMP} -p prints about the Windows
# program FILE (its PE headers and imports); stops the script when objdump
# fails.
function(pe_dump file var)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
  endif()
  set(${var} "${dump}" PARENT_SCOPE)
endfunction()
