# What package authors install. `cmake --install` puts the Linux maker and
# the build-and-sign recipe into bin/, and the documentation for authors
# with the demo example into share/doc/smidquib/;
# CPack makes the same into a Debian package, and a zip of the Windows maker
# with the same documentation. tools/package.sh makes both into
# build/packages/, reproducibly: every date in them is SOURCE_DATE_EPOCH.
include(GNUInstallDirs)

set(QUIB_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/smidquib)
# Installing and packing take the build as it is and build nothing: the
# packages' test packs while other tests run the build's programs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# Installs the documentation for package authors (their README, not the
# one of these sources, which tells how to build them) and the demo
# package's sources under `destination`, as part of `component`; further
# arguments are passed to every install() (EXCLUDE_FROM_ALL).
function(quib_install_docs component destination)
  install(FILES packaging/README.md DESTINATION ${destination} COMPONENT ${component} ${ARGN})
  install(FILES docs/quibscript.md docs/windows.md docs/ci.md
    DESTINATION ${destination}/docs COMPONENT ${component} ${ARGN})
  install(FILES examples/demo.qsc DESTINATION ${destination}/examples
    COMPONENT ${component} ${ARGN})
  install(DIRECTORY examples/demo DESTINATION ${destination}/examples
    COMPONENT ${component} ${ARGN})
endfunction()

# The Linux maker: what `cmake --install` and the Debian package install.
# The recipe of docs/ci.md is a program of its own, since a container may
# leave out /usr/share/doc.
install(TARGETS smidquib RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT linux)
install(PROGRAMS docs/build-and-sign.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
  RENAME smidquib-build-and-sign COMPONENT linux)
quib_install_docs(linux ${QUIB_DOC_DIR})
install(FILES packaging/copyright DESTINATION ${QUIB_DOC_DIR} COMPONENT linux)
install(FILES packaging/smidquib.1 packaging/smidquib-build-and-sign.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT linux)

# The Windows maker, for the zip only: at the top of the archive, beside the
# documentation.
install(PROGRAMS ${QUIB_BIN_DIR}/smidquib.exe DESTINATION . COMPONENT windows EXCLUDE_FROM_ALL)
quib_install_docs(windows . EXCLUDE_FROM_ALL)
install(FILES packaging/copyright DESTINATION . RENAME copyright.txt
  COMPONENT windows EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME smidquib)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the QUIB developers")
set(CPACK_PACKAGE_CONTACT "QUIB developers <quib@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maker of self-installing packages for 32-bit Windows")
set(CPACK_PACKAGE_DESCRIPTION [[
smidquib reads a QUIBscript, a small script that names the files of a
package, and writes a QUIBfile: a 32-bit Windows program that installs
those files, above all into the directory of the host application Harbek.
It writes the same QUIBfile as the Windows maker smidquib.exe, so that
installers can be built in a Linux pipeline.]])
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR DEB ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The zip's own contents and name: packaging/per_generator.cmake, read by
# cpack for each generator.
set(CPACK_QUIB_BINARY_DIR ${CMAKE_BINARY_DIR})
# CPack strips the Linux maker; the zip's smidquib.exe, a file of the
# Windows build, is stripped by the staging step with the cross strip.
find_program(QUIB_WIN32_STRIP i686-w64-mingw32-strip REQUIRED)
set(CPACK_QUIB_WIN32_STRIP ${QUIB_WIN32_STRIP})
# The zip is made reproducible after packing (packaging/strip_zip.cmake);
# only packing needs the tool (tools/setup.sh package).
find_program(QUIB_STRIP_NONDETERMINISM strip-nondeterminism)
set(CPACK_QUIB_STRIP_NONDETERMINISM ${QUIB_STRIP_NONDETERMINISM})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/packaging/per_generator.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/reproducible_staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/strip_zip.cmake)
include(CPack)

# A QUIBfile signed after it was made, by the recipe in
# docs/build-and-sign.sh, still installs. The script finds the package's
# fields where package_layout says, from the layout's own constants.
add_executable(package_layout tests/package_layout.cpp)
add_test(NAME dist.signed_quibfile_installs
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/signed_install_test.sh ${CMAKE_SOURCE_DIR}
    $<TARGET_FILE:smidquib> ${WIN32_BUILD_DIR}/wine-run $<TARGET_FILE:package_layout>)

# The test-certificate recipe of docs/ci.md, run as it stands; failed
# checks leave the QUIBfile unsigned; the QUIBfile signed is the one that
# the script's OutFile line names.
add_test(NAME dist.signing_recipe
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/signing_recipe_test.sh ${CMAKE_SOURCE_DIR}
    $<TARGET_FILE:smidquib>)

# The packages, made afresh from this build: their makers write the same
# QUIBfile as this build's, lintian finds no error, and they are
# reproducible.
add_test(NAME dist.packages
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
    $<TARGET_FILE:smidquib> ${WIN32_BUILD_DIR}/wine-run $<TARGET_FILE:package_layout>)
