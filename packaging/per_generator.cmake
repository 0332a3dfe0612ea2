# Read by cpack once for each generator. The Debian package takes the
# default install (the Linux maker); the zip takes the Windows component
# alone, which the default install leaves out.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_QUIB_BINARY_DIR};quib;windows;/")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-win32")
  set(CPACK_STRIP_FILES OFF)
endif()
