// The machine that the installer stub's decisions read, held in memory for
// the fuzz targets: the registry's directories, the host's settings, the
// system's directories, the programs that start, all taken from the input.
// fuzz/stub_environment.cpp defines the stub's environment calls
// (stub/path_environment.h, StartProcess and NoteCommandNotStarted of
// stub/command_start.h, and AppendReason of stub/install_log.h) on it,
// where the installer links their Win32 halves. Alongside, a plain model of
// the path variables' expansion to check the stub's against.
#ifndef QUIB_FUZZ_STUB_ENVIRONMENT_H_
#define QUIB_FUZZ_STUB_ENVIRONMENT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace quib_fuzz {

// One value of the machine: `present` 0 for a lookup that fails.
struct Value {
  int present;
  std::string text;
};

// The machine of one input.
struct StubEnvironment {
  char* install_dir;                  // the run's install directory buffer (260 bytes)
  Value program_files;                // ProgramFilesDir
  Value desktop;                      // the shell's Desktop folder
  Value vis_dir;                      // the host's VISDir setting
  Value dsp_dir;                      // the host's DSPDir setting
  Value windows_dir;                  // GetWindowsDirectoryA's
  Value system_dir;                   // GetSystemDirectoryA's
  std::vector<std::string> programs;  // the programs that start, by path
  std::vector<std::string> started;   // each command line StartProcess got
  int not_started;                    // NoteCommandNotStarted's calls
};

// The machine that the environment calls read.
extern StubEnvironment g_environment;

// Fills g_environment from the input's first lines, each ended by '\n':
// the install directory (cut to 258 characters and given its final
// backslash), then ProgramFilesDir, Desktop, VISDir, DSPDir, the Windows
// directory and the system directory (a line of "!" alone for a lookup
// that fails), then the programs that start, separated by '|'. A line that
// the input lacks is a lookup that fails. Points g_install_dir_reference at
// a 260-byte block of its own, and returns what follows the last of these
// lines, up to the input's first zero byte: the text that the target
// feeds.
std::string ReadEnvironment(const uint8_t* data, size_t size);

// Releases what ReadEnvironment took.
void ReleaseEnvironment();

// What ExpandPathVariables must write into a buffer of `cap` bytes (at
// least 1) for `input` on g_environment, by the rules that its comment
// states, written out plainly; `*replaced` is set when a name matched.
std::string ModelExpand(const std::string& input, size_t cap, int* replaced);

// Copies `text` into a block of exactly `size` bytes (at least 1), cut at
// `size - 1` characters and terminated, so that AddressSanitizer sees any
// step past its end; the caller frees it.
char* ExactCopy(const std::string& text, size_t size);

}  // namespace quib_fuzz

#endif  // QUIB_FUZZ_STUB_ENVIRONMENT_H_
