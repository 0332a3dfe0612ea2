# Tests that attack the installer's package loader and both programs' writes
# (Windows build; after the stub's tests, whose helpers they use).
add_executable(package_sweep_tests tests/package_sweep_test.cpp ${TEST_MAIN_SOURCE})
target_link_libraries(package_sweep_tests PRIVATE quib_stub_core quib_stub_test_util)
gtest_discover_tests(package_sweep_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120)

# The installer on a full drive: drive Q: on the small tmpfs of the native
# build's full_disk fixture.
add_executable(full_disk_install_tests tests/full_disk_install_test.cpp ${TEST_MAIN_SOURCE})
target_link_libraries(full_disk_install_tests PRIVATE quib_stub_test_util)
gtest_discover_tests(full_disk_install_tests TEST_PREFIX "win32." DISCOVERY_TIMEOUT 120
  PROPERTIES FIXTURES_REQUIRED full_disk RESOURCE_LOCK full_disk)
