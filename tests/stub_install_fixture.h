// Fixture of the install-run tests: a scratch directory with an install
// directory in it, a package written there, and the runner started on it.
#ifndef QUIB_TESTS_STUB_INSTALL_FIXTURE_H_
#define QUIB_TESTS_STUB_INSTALL_FIXTURE_H_

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib_test {

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    inst_ = dir_ + "\\inst";
    records_ = dir_ + "\\records";
    ASSERT_TRUE(CreateDirectoryA(records_.c_str(), nullptr));
    SetEnvironmentVariableA("QUIB_RECORD_DIR", records_.c_str());
  }

  // Writes the package of `spec` and runs the runner on it with `extra`
  // arguments, pressing what `answer` returns for each message box.
  // Returns the runner's exit code.
  int Install(const PackageSpec& spec, const std::function<int(const Box&)>& answer,
              const std::string& extra = "", const std::string& cwd = "") {
    const std::string package = dir_ + "\\package" + std::to_string(++serial_) + ".exe";
    WriteFile(package, MakePackage(spec, dir_));
    boxes_.clear();
    return RunAnswering(RunnerCommand(package, inst_, extra), cwd, answer, &boxes_);
  }

  // An answer for runs that must show no message box.
  static constexpr int (*NoBoxExpected)(const Box&) = &quib_test::NoBoxExpected;

  // The bytes of the recording helper program, for packaging it.
  static std::string Recorder() { return ReadFile(ProgramDir() + "record_args.exe"); }

  std::string dir_, inst_, records_;
  std::vector<Box> boxes_;
  int serial_ = 0;
};

}  // namespace quib_test

#endif  // QUIB_TESTS_STUB_INSTALL_FIXTURE_H_
