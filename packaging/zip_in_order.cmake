# Run by cpack after it has packed. CPack's archive writer takes the staged
# files in the order the file system lists them, which differs between
# machines; so the zip is written again from the same staged files, sorted
# by name, their permissions those of reproducible_staging.cmake; `cmake -E
# tar` dates each entry SOURCE_DATE_EPOCH.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
get_filename_component(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY} DIRECTORY)
file(GLOB_RECURSE files RELATIVE ${root} ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
list(SORT files)
string(REPLACE ";" "\n" listing "${files}")
file(WRITE ${root}/zip-files.txt "${listing}\n")
foreach(zip ${CPACK_PACKAGE_FILES})
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip
      --files-from=${root}/zip-files.txt
    WORKING_DIRECTORY ${root} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
