// The host directory from the registry of the Wine prefix. The registry is
// put back when each test ends.
#include "stub/host_directory.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "format/quib_format.h"
#include "tests/host_directory_cases.h"

namespace quib {
namespace {

using quib_test::HostDirectoryCase;
using quib_test::HostRegistry;
using quib_test::Sz;

// Runs the detection on the start-up's initial proposal.
std::string Detect() {
  char dir[kPathFieldSize + 16];
  memset(dir, 0x7F, sizeof(dir));
  strcpy(dir, "C:\\Program Files\\Harbek");
  DetectHostDirectory(dir);
  for (size_t i = kPathFieldSize; i < sizeof(dir); ++i) EXPECT_EQ(dir[i], 0x7F) << i;
  return dir;
}

TEST(HostDirectoryTest, ProposesFromProgramFilesDirAndUninstallString) {
  HostRegistry registry;
  for (const HostDirectoryCase& c : quib_test::HostDirectoryCases()) {
    registry.Apply(c);
    EXPECT_EQ(Detect(), c.expected) << c.what;
  }
}

TEST(HostDirectoryTest, ValuesThatDoNotFitAreIgnored) {
  HostRegistry registry;
  // 252 characters take "\Harbek" in 259; one more would not fit.
  const std::string fits(252, 'p'), too_long_for_host(253, 'p'), too_long(260, 'u');
  const HostDirectoryCase cases[] = {
      {"ProgramFilesDir that just takes \\Harbek", REG_SZ, Sz(fits), 0, "", fits + "\\Harbek"},
      {"ProgramFilesDir too long for \\Harbek", REG_SZ, Sz(too_long_for_host), 0, "",
       "C:\\Program Files\\Harbek"},
      {"UninstallString of 260 characters", REG_SZ, Sz("D:\\Apps"), REG_SZ, Sz("E:\\" + too_long),
       "D:\\Apps\\Harbek"},
      {"UninstallString of 259 characters", REG_SZ, Sz("D:\\Apps"), REG_SZ,
       Sz("E:\\" + std::string(250, 'u') + "\\x.exe"), "E:\\" + std::string(250, 'u')},
  };
  for (const HostDirectoryCase& c : cases) {
    registry.Apply(c);
    EXPECT_EQ(Detect(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quib
