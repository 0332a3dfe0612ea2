# Run by cpack after it has packed. CPack's archive writer takes the staged
# files in the order the file system lists them, which differs between
# machines, and records the builder's user; so the zip is written again
# from the same staged files by write_zip.py, sorted by name, with the
# staged permissions, dated SOURCE_DATE_EPOCH.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
get_filename_component(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY} DIRECTORY)
get_filename_component(top ${CPACK_TEMPORARY_INSTALL_DIRECTORY} NAME)
foreach(zip ${CPACK_PACKAGE_FILES})
  file(REMOVE ${zip})
  execute_process(
    COMMAND ${CPACK_QUIB_PYTHON} ${CPACK_QUIB_SOURCE_DIR}/packaging/write_zip.py ${root} ${top} ${zip}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
