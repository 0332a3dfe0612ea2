# Run by cpack after it has packed. CPack's archive writer takes the staged
# files in the order the file system lists them, which differs between
# machines, dates them by the file system and records the builder's user:
# Debian's strip-nondeterminism sorts the zip's entries by name, dates them
# SOURCE_DATE_EPOCH and drops the extra fields that hold owners and times.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
if(NOT CPACK_QUIB_STRIP_NONDETERMINISM)
  message(FATAL_ERROR "strip-nondeterminism is missing: run tools/setup.sh package, "
    "then configure the build again")
endif()
foreach(zip ${CPACK_PACKAGE_FILES})
  execute_process(
    COMMAND ${CPACK_QUIB_STRIP_NONDETERMINISM} --type zip --timestamp $ENV{SOURCE_DATE_EPOCH} ${zip}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
