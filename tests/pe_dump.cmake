# The PE checks' one reader of Windows programs: LLVM's llvm-readobj, which
# names each header field, section and import (READOBJ, by default
# llvm-readobj-16).
if(NOT READOBJ)
  set(READOBJ llvm-readobj-16)
endif()

# pe_dump(FILE VAR): sets VAR to what llvm-readobj tells of the Windows
# program FILE: its file and optional headers, its sections and its imports;
# stops the script when llvm-readobj fails.
function(pe_dump file var)
  execute_process(COMMAND ${READOBJ} --file-headers --sections --coff-imports ${file}
    OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READOBJ} failed on ${file}")
  endif()
  set(${var} "${dump}" PARENT_SCOPE)
endfunction()

# pe_block(FILE DUMP NAME VAR): sets VAR to the block NAME (ImageFileHeader,
# ImageOptionalHeader, DOSHeader) of DUMP, pe_dump's output for FILE, up to
# its closing brace; stops the script when DUMP has none.
function(pe_block file dump name var)
  string(FIND "${dump}" "\n${name} {\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "${file} shows no ${name}")
  endif()
  string(SUBSTRING "${dump}" ${start} -1 rest)
  # Blocks nested in it close with an indented brace.
  string(FIND "${rest}" "\n}\n" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${var} "${block}" PARENT_SCOPE)
endfunction()

# pe_value(FILE BLOCK FIELD VAR): sets VAR to the value of FIELD, a field of
# the block BLOCK that pe_block gave for FILE, or of a block nested in it
# (DataDirectory); for a set of flags, their number (0x...). Stops the
# script when BLOCK has no FIELD.
function(pe_value file block field var)
  if(block MATCHES "\n  ${field} \\[ \\((0x[0-9A-F]+)\\)")
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(block MATCHES "\n +${field}: ([^\n]+)")
    set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${file} shows no ${field}")
  endif()
endfunction()

# pe_require_flags(FILE DUMP FIELD MASK NAME): stops the script unless the PE
# header field FIELD in DUMP, pe_dump's output for FILE, has all the bits
# MASK set. FIELD is Characteristics (the file header) or DllCharacteristics
# (the optional header); NAME names the flags in the message.
function(pe_require_flags file dump field mask name)
  if(field STREQUAL "Characteristics")
    pe_block(${file} "${dump}" ImageFileHeader block)
  elseif(field STREQUAL "DllCharacteristics")
    pe_block(${file} "${dump}" ImageOptionalHeader block)
  else()
    message(FATAL_ERROR "no PE header field ${field}")
  endif()
  pe_value(${file} "${block}" Characteristics flags)
  math(EXPR set "${flags} & ${mask}")
  if(NOT set EQUAL ${mask})
    message(FATAL_ERROR "${file} has ${field} ${flags}, without ${name} (${mask})")
  endif()
endfunction()

# pe_imports(DUMP VAR): sets VAR to the list of DLLs, in lower case, that
# DUMP, pe_dump's output, shows imported, at load time or delayed.
function(pe_imports dump var)
  string(REGEX MATCHALL "Import {\n  Name: [^\n]+" entries "${dump}")
  set(dlls "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^.*Name: " "" dll "${entry}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    list(APPEND dlls ${dll})
  endforeach()
  set(${var} "${dlls}" PARENT_SCOPE)
endfunction()
