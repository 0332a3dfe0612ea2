/*
 * Runs the same command through both makers, each in its own copy of a fixture, and checks that
 * they agree. A fixture is laid out twice under one temporary root; RunBoth then runs the Linux
 * maker to its end, runs the Windows one under Wine, masks each copy's own directory in the texts,
 * and compares exit codes, output and the resulting trees. Each run is a forked child whose
 * streams go to files beside its directory, so StartIn and FinishIn must be given the same
 * directory, and one directory can serve only one run at a time.
 */
#include "tests/both_makers.h"

#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/test_util.h"

namespace quib_test {

namespace fs = std::filesystem;

const char* const kLinuxMaker = QUIB_MAKER;
const char* const kWindowsMaker = QUIB_MAKER_EXE;
const char* const kWine = QUIB_WINE;
const char kBanner[] =
    "Smidquib Maker version 1.0\n"
    "Builds self-installing QUIB packages for 32-bit Windows\n"
    "Reads a QUIBscript, writes a QUIBfile\n"
    "Written by the QUIB developers\n";

std::vector<std::string> LinuxMakerArgs(const std::vector<std::string>& args) {
  std::vector<std::string> argv{kLinuxMaker};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<std::string> WindowsMakerArgs(const std::vector<std::string>& args) {
  std::vector<std::string> argv{kWine, kWindowsMaker};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

static std::string StripCr(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c != '\r') r += c;
  }
  return r;
}

// The files that catch a run's output streams, beside its directory.
static std::string OutPath(const std::string& dir) {
  // For "/t/linux" this is "/t/linux/../linux.out", so the tree comparison never sees it. `dir`
  // must not end with a slash: its last component would then be empty, and sibling directories
  // would share one file.
  return dir + "/../" + fs::path(dir).filename().string() + ".out";
}

pid_t StartIn(const std::string& dir, const std::vector<std::string>& argv, bool one_stream) {
  const std::string out_path = OutPath(dir);
  const std::string err_path = out_path + ".err";
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so that it neither runs the test program's exit handlers nor
    // flushes its copied stdio buffers a second time.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Sharing one descriptor means sharing one file offset, so the two streams land in the order
    // written; opening the file twice would let them overwrite each other.
    int err = one_stream ? out : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // No PATH search is made, so the program must be given by its path; a relative one would be
    // resolved in `dir`. A return means failure, seen by the parent as exit code 127.
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

RunResult FinishIn(pid_t child, const std::string& dir) {
  RunResult r;
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and gives -1.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = StripCr(ReadFile(OutPath(dir)));
  // A run with one stream has no file of its own for standard error.
  const std::string err_path = OutPath(dir) + ".err";
  r.err = fs::exists(err_path) ? StripCr(ReadFile(err_path)) : "";
  // They lie outside `dir`, where the removal of the test's directories
  // does not reach when `dir` is one of them.
  std::error_code ec;
  fs::remove(OutPath(dir), ec);
  fs::remove(OutPath(dir) + ".err", ec);
  return r;
}

RunResult RunIn(const std::string& dir, const std::vector<std::string>& argv, bool one_stream) {
  return FinishIn(StartIn(dir, argv, one_stream), dir);
}

// Links count by their own existence, so a dangling one is still compared by name; contents are
// compared only where the Linux side has a regular file.
void ExpectSameTrees(const std::string& linux_dir, const std::string& windows_dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(linux_dir)) {
    names.push_back(fs::relative(e.path(), linux_dir).string());
  }
  for (const auto& e : fs::recursive_directory_iterator(windows_dir)) {
    const std::string rel = fs::relative(e.path(), windows_dir).string();
    EXPECT_TRUE(fs::exists(fs::symlink_status(linux_dir + "/" + rel))) << "only from Wine: " << rel;
  }
  for (const std::string& rel : names) {
    const std::string a = linux_dir + "/" + rel, b = windows_dir + "/" + rel;
    // Ends the comparison at the first missing name, before its contents would be read.
    ASSERT_TRUE(fs::exists(fs::symlink_status(b))) << "only from Linux: " << rel;
    if (fs::is_regular_file(fs::symlink_status(a))) {
      // Comparing inside EXPECT_TRUE keeps whole file contents out of the failure message.
      EXPECT_TRUE(ReadFile(a) == ReadFile(b)) << "files differ: " << rel;
    }
  }
}

void BothMakersTest::SetUp() {
  root_ = MakeTempDir();
  linux_dir_ = root_ + "/linux";
  windows_dir_ = root_ + "/windows";
  fs::create_directory(linux_dir_);
  fs::create_directory(windows_dir_);
}

void BothMakersTest::TearDown() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

// `make` runs once for each copy, so it must produce the same files both times.
void BothMakersTest::Fixture(const std::function<void(const std::string& dir)>& make) {
  make(linux_dir_);
  make(windows_dir_);
}

void BothMakersTest::File(const std::string& name, const std::string& bytes) {
  Fixture([&](const std::string& dir) {
    fs::create_directories(fs::path(dir + "/" + name).parent_path());
    WriteFile(dir + "/" + name, bytes);
  });
}

// `text` with every `from` replaced by `to`.
static std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
  // again. `from` must not be empty, since it would match everywhere and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// "/tmp/a" becomes "Z:\tmp\a"; the path is expected to be absolute.
std::string OnWineZ(std::string linux_path) {
  for (char& c : linux_path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + linux_path;
}

std::string MarkCurrentDir(const std::string& err, const std::string& dir) {
  // Only the directory itself is replaced: a separator after it stays, so "<cwd>/a" and "<cwd>\a"
  // still differ.
  return ReplaceAll(ReplaceAll(err, OnWineZ(dir), "<cwd>"), dir, "<cwd>");
}

// Expects both makers to have written the same on standard error.
static void SameErrors(const RunResult& on_linux, const RunResult& on_windows) {
  EXPECT_EQ(on_linux.err, on_windows.err);
}

// Runs both makers with `args`, each stream apart or both in one, and
// expects the same results from both but on standard error, which `errors`
// checks.
static RunResult RunBoth(const std::string& linux_dir, const std::string& windows_dir,
                         const std::vector<std::string>& args, bool one_stream,
                         const std::function<void(const RunResult&, const RunResult&)>& errors) {
  RunResult on_linux = RunIn(linux_dir, LinuxMakerArgs(args), one_stream);
  RunResult on_windows = RunIn(windows_dir, WindowsMakerArgs(args), one_stream);
  on_linux.err = MarkCurrentDir(on_linux.err, linux_dir);
  on_windows.err = MarkCurrentDir(on_windows.err, windows_dir);
  // Here `out` holds the error text too and `err` is empty, so the directory has to be masked in
  // `out`.
  if (one_stream) {
    on_linux.out = MarkCurrentDir(on_linux.out, linux_dir);
    on_windows.out = MarkCurrentDir(on_windows.out, windows_dir);
  }
  EXPECT_EQ(on_linux.exit_code, on_windows.exit_code);
  EXPECT_EQ(on_linux.out, on_windows.out);
  errors(on_linux, on_windows);
  ExpectSameTrees(linux_dir, windows_dir);
  return on_linux;
}

RunResult BothMakersTest::Run(const std::vector<std::string>& args) {
  return RunBoth(linux_dir_, windows_dir_, args, false, SameErrors);
}

RunResult BothMakersTest::RunOneStream(const std::vector<std::string>& args) {
  return RunBoth(linux_dir_, windows_dir_, args, true, SameErrors);
}

RunResult BothMakersTest::RunWithErrors(const std::vector<std::string>& args,
                                        const std::string& linux_err,
                                        const std::string& windows_err) {
  return RunBoth(linux_dir_, windows_dir_, args, false,
                 [&](const RunResult& l, const RunResult& w) {
                   // Both texts have been masked and stripped of CR by now, so the expected ones
                   // must use "<cwd>" and plain "\n".
                   EXPECT_EQ(l.err, linux_err);
                   EXPECT_EQ(w.err, windows_err);
                 });
}

std::string BothMakersTest::Linux(const std::string& name) const {
  return ReadFile(linux_dir_ + "/" + name);
}

}  // namespace quib_test
