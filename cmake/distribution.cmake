# What package authors get: a QUIBfile signed after it was made, by the
# recipe in docs/build-and-sign.sh, still installs.
add_test(NAME dist.signed_quibfile_installs
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/signed_install_test.sh ${CMAKE_SOURCE_DIR}
    $<TARGET_FILE:smidquib> ${WIN32_BUILD_DIR}/wine-run)
