// Both makers writing their QUIBfile onto a file system that is full: the
// build fails with exit code 1 and never reports success.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;

// Where the fixture mounted the small file system, and the programs.
const std::string kMount = QUIB_FULL_DISK;
const std::string kLinuxMaker = QUIB_MAKER;
const std::string kWindowsMaker = QUIB_MAKER_EXE;
const std::string kWine = QUIB_WINE;

bool Mounted() {
  FILE* f = fopen("/proc/self/mounts", "r");
  if (f == nullptr) return false;
  char line[4096];
  bool found = false;
  while (fgets(line, sizeof(line), f) != nullptr) {
    if (std::string(line).find(" " + kMount + " tmpfs ") != std::string::npos) found = true;
  }
  fclose(f);
  return found;
}

// Runs `command` in `dir`; returns its exit code and its standard output.
int RunIn(const std::string& dir, const std::string& command, std::string* out) {
  FILE* p = popen(("cd '" + dir + "' && " + command + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out->append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FullDiskTest, NeitherMakerReportsSuccessOnAFullFileSystem) {
  if (!Mounted()) GTEST_SKIP() << "no tmpfs at " << kMount << " (the fixture needs root)";
  const std::string dir = quib_test::MakeTempDir();
  // Incompressible, so that the QUIBfile is four times the file system.
  quib_test::WriteFile(dir + "/big.bin", quib_test::NoiseBytes(1 << 20, 9));
  quib_test::WriteFile(dir + "/linux.qsc", "OutFile " + kMount + "/linux.exe\nAddFile big.bin\n");
  quib_test::WriteFile(dir + "/windows.qsc", "OutFile Q:\\windows.exe\nAddFile big.bin\n");
  struct Case {
    const char* what;
    std::string command;
  } cases[] = {
      {"Linux maker", "'" + kLinuxMaker + "' linux.qsc"},
      {"Windows maker", "'" + kWine + "' '" + kWindowsMaker + "' windows.qsc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    EXPECT_EQ(RunIn(dir, c.command, &out), 1) << out;
    EXPECT_NE(out.find("Aborting QUIB creation process"), std::string::npos) << out;
    EXPECT_EQ(out.find("makeQUIB succeeded"), std::string::npos) << out;
    EXPECT_EQ(out.find("QUIBfile is"), std::string::npos) << out;
    for (const auto& e : fs::directory_iterator(kMount)) fs::remove(e.path());
  }
  fs::remove_all(dir);
}

}  // namespace
