// Runs the Linux maker and the Windows maker (under Wine) in two copies of
// the same files, and compares what they print, return and leave behind.
#ifndef QUIB_TESTS_BOTH_MAKERS_H_
#define QUIB_TESTS_BOTH_MAKERS_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/scoped_env.h"

namespace quib_test {

// What one run of a maker printed and returned; CR bytes of the Windows
// console are dropped.
struct RunResult {
  int exit_code = -1;
  std::string out, err;
};

// The lines that both makers print first.
extern const char kBanner[];

// Where the build put the programs under test.
extern const char* const kLinuxMaker;
extern const char* const kWindowsMaker;
extern const char* const kWine;

// The argument vector that runs the Linux maker, or the Windows maker under
// Wine, with `args`.
std::vector<std::string> LinuxMakerArgs(const std::vector<std::string>& args);
std::vector<std::string> WindowsMakerArgs(const std::vector<std::string>& args);

// Starts `argv` in `dir`, with no input and its output streams caught in
// files beside `dir`; with `one_stream`, both in one file, as a log that
// takes both has them (RunResult::out then holds it all). Returns the
// child's process id.
pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv,
              bool one_stream = false);

// Waits for a child that StartIn started in `dir`, collects its results and
// removes the files that caught them.
RunResult FinishIn(pid_t child, const std::string& dir);

// StartIn and FinishIn in one.
RunResult RunIn(const std::string& dir, const std::vector<std::string>& argv,
                bool one_stream = false);

// `linux_path` as Wine's Z: drive has it: "Z:" in front, backslashes.
std::string OnWineZ(std::string linux_path);

// `err` of a maker run in `dir`, with the current directory that it names,
// in Linux's terms or as Wine's Z: drive has it, replaced by "<cwd>".
std::string MarkCurrentDir(const std::string& err, const std::string& dir);

// Expects both directories to hold the same names and the same bytes.
void ExpectSameTrees(const std::string& linux_dir, const std::string& windows_dir);

// Each test builds the same fixture twice, runs one maker in each copy and
// compares everything either maker could change.
class BothMakersTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lays out the same files in both copies.
  void Fixture(const std::function<void(const std::string& dir)>& make);
  void File(const std::string& name, const std::string& bytes);

  // Runs both makers with `args`, checks that they agree, and returns the
  // Linux maker's result. Where a maker names its current directory on
  // standard error, the result holds "<cwd>".
  RunResult Run(const std::vector<std::string>& args);

  // Run, for makers that are to write `linux_err` and `windows_err` on
  // standard error: texts that differ between them, such as where the
  // package code page came from.
  RunResult RunWithErrors(const std::vector<std::string>& args, const std::string& linux_err,
                          const std::string& windows_err);

  // Run, with both output streams of each maker caught in one, as a pipe
  // that takes both has them.
  RunResult RunOneStream(const std::vector<std::string>& args);

  std::string Linux(const std::string& name) const;

  std::string root_, linux_dir_, windows_dir_;
};

}  // namespace quib_test

#endif  // QUIB_TESTS_BOTH_MAKERS_H_
