// Helpers of the installer stub's tests: packages made with the maker's own
// code, child processes that run the stub's code, and the hand that answers
// their message boxes.
#ifndef QUIB_TESTS_STUB_TEST_UTIL_H_
#define QUIB_TESTS_STUB_TEST_UTIL_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace quib_test {

// One packaged file: its stored name and its bytes.
struct PackagedFile {
  std::string stored_name;
  std::string bytes;
};

// What a package is made of. `commands` is the raw command list ("|a|b").
struct PackageSpec {
  std::string name = "Test Package";
  std::string text = "none";
  std::string default_dir;
  int silent = 0;
  std::vector<PackagedFile> files;
  std::string commands;
};

// Makes the QUIBfile for `spec` with the maker's AddFile and WritePackage
// (source files go to a scratch directory under `work_dir`) and returns
// its bytes. Fails the current test when the maker refuses anything.
std::string MakePackage(const PackageSpec& spec, const std::string& work_dir);

// `package` (from MakePackage, with at least one file) with its last file
// record repeated until it holds `file_count` files in all.
std::string WithLastRecordRepeated(const std::string& package, uint32_t file_count);

// Sets the little-endian 32-bit value at `offset` of `bytes`.
void PutU32(std::string* bytes, size_t offset, uint32_t value);

// The directory of the running test program, with a trailing backslash.
std::string ProgramDir();

// `windows_path` (on drive C: of the Wine prefix) as a path on drive Z:,
// the prefix's view of the Unix file system. Empty when WINEPREFIX is not
// set.
std::string OnDriveZ(const std::string& windows_path);

// Whether this 32-bit process runs under WOW64, as on 64-bit Windows: in a
// win64 prefix, not in a win32 one.
bool OnWow64();

// The Program Files directory that a 32-bit program of this prefix is
// given: ProgramFilesDir as the registry shows it to this process
// (C:\Program Files (x86) under WOW64), without a trailing backslash.
// Empty, with a test failure, when the registry has none.
std::string ProgramFilesDir();

// The processes from the program file named `exe` (a file name without its
// directory) that process `parent` started and that run now. (Wine starts
// processes of its own, such as its desktop, from the first program that
// needs them.)
std::vector<DWORD> ChildProcesses(DWORD parent, const std::string& exe);

// A message box that a child process showed.
struct Box {
  HWND window = nullptr;
  std::string text;     // the text of its non-empty Static control
  std::string caption;  // its window title
  bool has_abort = false, has_retry = false, has_ignore = false, has_ok = false;
};

// Returns once the thread of `window` takes messages again, past what it
// did on the way to showing the window, or after 5 s.
void WaitUntilIdle(HWND window);

// Reads the caption, the text and the buttons of the message box `window`.
Box DescribeBox(HWND window);

// Starts `command_line` in `cwd` (the caller's when empty) with no window
// or handle settings. Returns the process handle and sets `*pid`, or
// records a test failure and returns null.
HANDLE StartProcess(const std::string& command_line, const std::string& cwd, DWORD* pid);

// An answer for runs that must show no message box: records a failure
// that names the box, and presses Cancel.
int NoBoxExpected(const Box& box);

// Starts `command_line` in `cwd` (the caller's when empty); for each
// message box of the child, records it and presses the button that
// `answer` returns. With a `caption`, the boxes answered are those of any
// process with that caption instead (a program that the child starts, such
// as the uninstaller that Wine's uninstaller program runs). Returns the
// exit code, or -1 when the child had not ended after `timeout_ms` (it is
// then terminated).
int RunAnswering(const std::string& command_line, const std::string& cwd,
                 const std::function<int(const Box&)>& answer, std::vector<Box>* boxes,
                 DWORD timeout_ms = 60000, const std::string& caption = "");

// The text of the question about a file that cannot be placed at `target`
// for the Windows error `error`: the fixed text, then the system's reason
// and the code.
std::string CannotWriteText(const std::string& target, unsigned long error);

// The system's text for the Windows error `error`, without its line break.
std::string SystemReason(unsigned long error);

// The reason that the installer gives for the Windows error `error`, in its
// questions and its log: the system's text, then the code.
std::string ReasonText(unsigned long error);

// Exit code of the runner when PerformInstall returned, as opposed to 0
// from the stub's own ExitProcess.
const int kRunnerReturned = 2;

// The command line that runs the install runner on `package` into
// `install_dir` (without its trailing backslash, which the runner adds),
// with `extra` arguments appended.
std::string RunnerCommand(const std::string& package, const std::string& install_dir,
                          const std::string& extra = "");

// The names of the files that the wildcard path `pattern` matches, sorted.
std::vector<std::string> FileNames(const std::string& pattern);

// One record of the recording helper program.
struct Record {
  std::string command_line;
  std::string cwd;
  unsigned long long created = 0;  // process creation time, FILETIME units
  std::string files;               // "NAME=SIZE;" for each file in cwd at start
  bool found = false;
};

// Reads the record of `tag` from `record_dir`, waiting up to `timeout_ms`
// for it to appear.
Record ReadRecord(const std::string& record_dir, const std::string& tag, DWORD timeout_ms);

}  // namespace quib_test

#endif  // QUIB_TESTS_STUB_TEST_UTIL_H_
