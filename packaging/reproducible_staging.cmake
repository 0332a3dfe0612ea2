# Run by cpack between its install into the staging directory and the
# packing: adds the Debian changelog, compresses the manual pages, and
# strips the Windows maker. Nothing here depends on the
# time or the machine: the dates in the packages are SOURCE_DATE_EPOCH
# (CPack's Debian writer, strip_zip.cmake), the permissions are those of the
# install rules and of pack.sh's umask.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be set to the sources' time (tools/package.sh sets it)")
endif()
set(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY})

if(CPACK_GENERATOR STREQUAL "DEB")
  # A package without a Debian revision is a native package, whose
  # changelog is changelog.gz, compressed without a name or a time.
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(doc_dir ${staging}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME})
  file(WRITE ${doc_dir}/changelog
    "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
    " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
  # Debian keeps manual pages compressed the same way.
  execute_process(COMMAND gzip -9nf ${doc_dir}/changelog
    ${staging}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man1/smidquib.1
    ${staging}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man1/smidquib-build-and-sign.1
    COMMAND_ERROR_IS_FATAL ANY)
endif()

if(CPACK_GENERATOR STREQUAL "ZIP")
  # The Windows maker without its symbols and debugging sections; strip
  # dates the PE header SOURCE_DATE_EPOCH.
  execute_process(COMMAND ${CPACK_QUIB_WIN32_STRIP} ${staging}/smidquib.exe
    COMMAND_ERROR_IS_FATAL ANY)
endif()
