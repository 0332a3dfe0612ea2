// libFuzzer target: each input is a QUIBscript, read by ReadScript through
// the POSIX line reader and file search, in a scratch directory of a few
// small files that AddFile patterns can find: a new one under $TMPDIR (or
// /tmp) for each process, removed however the process ends, by a watcher
// process that waits for it to end. After each input the settings
// and the file table are checked against the rules every statement keeps,
// and everything the table holds is released.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "format/text_field.h"
#include "maker/file_table.h"
#include "maker/platform.h"
#include "maker/script_reader.h"

namespace {

using namespace quib;

// The scratch directory's contents: directories first, parents before
// children. A null `content` is a directory.
struct Fixture {
  const char* path;
  const char* content;
};
const Fixture kFixtures[] = {
    {"files", nullptr},
    {"files/skins", nullptr},
    {"src", nullptr},
    {"src/sub", nullptr},
    {"d", nullptr},
    {"demo", nullptr},
    {"demo/plugins", nullptr},
    {"demo/skins", nullptr},
    {"files/readme.txt", "Read me.\r\n"},
    {"files/B.dll", "MZ: not a real library, but bytes enough to compress"},
    {"files/empty.dat", ""},
    {"files/skins/blue.skn", "blue"},
    {"files/skins/Red.SKN", "red"},
    {"src/b.txt", "bee"},
    {"src/A.txt", "ay"},
    {"src/sub/deep.txt", "not reached"},
    {"d/x.txt", "x"},
    {"x.txt", "top"},
    {"demo/readme.txt", "Demo Visualizer\n"},
    {"demo/plugins/demovis.ini", "[demovis]\nbars=32\n"},
    {"demo/skins/amber.skn", "amber"},
};

char g_scratch[4096];
// The watcher's process and the end of the pipe that it waits on.
pid_t g_watcher = -1;
int g_watched = -1;

// nftw callback: removes one entry, children before their directory.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  remove(path);
  return 0;
}

// Removes the scratch directory with whatever it holds.
void RemoveTree() {
  nftw(g_scratch, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// At a normal exit: removes the scratch directory at once, then lets the
// watcher go.
void RemoveScratch() {
  if (chdir("/") == 0) RemoveTree();
  close(g_watched);
  if (g_watcher > 0) waitpid(g_watcher, nullptr, 0);
}

// Starts the watcher: a child process that waits until this process has
// ended, however it ends (a finding's abort, a timeout's _Exit, a signal),
// which closes the pipe's last writing end, and then removes the scratch
// directory. It ignores the signals of an interrupt, which reach the whole
// process group, so that it outlives this process.
void StartWatcher() {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) abort();
  g_watcher = fork();
  if (g_watcher < 0) abort();
  if (g_watcher == 0) {
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    close(pipe_ends[1]);
    char byte;
    while (read(pipe_ends[0], &byte, 1) != 0) {
    }
    RemoveTree();
    _exit(0);
  }
  close(pipe_ends[0]);
  g_watched = pipe_ends[1];
}

// 1 when the script could name a file outside the scratch directory: an
// AddFile pattern or an AddTree folder that starts at the root ("\x",
// "/x"), or a ".." anywhere. Such inputs are passed over, so that no
// pattern or tree reaches the machine's files. The keywords are looked for
// anywhere, not only at the start of a line, since an over-long line is
// read in pieces.
int ReachesOutside(const uint8_t* data, size_t size) {
  static const char* const kKeywords[] = {"ADDFILE", "ADDTREE"};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '.' && i + 1 < size && data[i + 1] == '.') return 1;
    for (const char* keyword : kKeywords) {
      const size_t keyword_length = strlen(keyword);
      size_t k = 0;
      while (k < keyword_length && i + k < size && (data[i + k] & ~0x20) == keyword[k]) ++k;
      if (k < keyword_length) continue;
      size_t j = i + k;
      if (j >= size || data[j] != ' ') continue;
      while (j < size && data[j] == ' ') ++j;
      if (j < size && (data[j] == '\\' || data[j] == '/')) return 1;
    }
  }
  return 0;
}

// Stops the run when `field` (of `size` bytes) is not a terminated text
// with only zero bytes after it.
void CheckField(const char* field, size_t size, const char* what) {
  const size_t n = BoundedLength(field, size);
  if (n >= size) {
    fprintf(stderr, "%s has no terminating zero byte\n", what);
    abort();
  }
  for (size_t i = n; i < size; ++i) {
    if (field[i] != 0) {
      fprintf(stderr, "%s has a byte other than zero after its text\n", what);
      abort();
    }
  }
}

// Stops the run when the settings or the table break a rule that the
// package writer relies on.
void CheckResult(const MakerSettings& settings, const FileTable& table) {
  CheckField(settings.name, sizeof(settings.name), "Name");
  CheckField(settings.text, sizeof(settings.text), "Text");
  CheckField(settings.out_file, sizeof(settings.out_file), "the output file name");
  CheckField(settings.default_dir, sizeof(settings.default_dir), "the default install directory");
  CheckField(settings.commands, sizeof(settings.commands), "the command list");
  if (settings.silent != 0 && settings.silent != 1) abort();
  if (settings.commands[0] != 0 && settings.commands[0] != kCommandSeparator) abort();
  if (table.count < 0 || table.count > table.capacity) abort();
  int64_t compressed = 0, uncompressed = 0, largest = 0;
  for (int32_t i = 0; i < table.count; ++i) {
    const FileEntry& e = table.entries[i];
    CheckField(e.out_path, sizeof(e.out_path), "an entry's output path");
    CheckField(e.file_name, sizeof(e.file_name), "an entry's file name");
    const size_t out_length = strlen(e.out_path);
    if (out_length > 0 && e.out_path[out_length - 1] != '\\') abort();
    if (out_length + strlen(e.file_name) + 1 > kMaxNameLength) abort();
    if (e.data == nullptr || e.compressed_size <= 0 || e.uncompressed_size < 0) abort();
    // The whole block must be there: ASan reports a read past its end.
    volatile unsigned char last = e.data[e.compressed_size - 1];
    (void)last;
    compressed += e.compressed_size;
    uncompressed += e.uncompressed_size;
    if (e.uncompressed_size > largest) largest = e.uncompressed_size;
  }
  if (compressed != table.total_compressed || uncompressed != table.total_uncompressed) abort();
  // What the installer holds at once.
  if (largest != table.largest_uncompressed || compressed + largest > kMaxInstallMemory) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The statements' messages would only slow the run down.
  if (freopen("/dev/null", "w", stdout) == nullptr) abort();
  const char* tmp = getenv("TMPDIR");
  snprintf(g_scratch, sizeof(g_scratch), "%s/quib_script_fuzz_XXXXXX",
           tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp");
  char* absolute = mkdtemp(g_scratch) != nullptr ? realpath(g_scratch, nullptr) : nullptr;
  if (absolute == nullptr || chdir(absolute) != 0) {
    perror("script_reader_fuzzer: scratch directory");
    abort();
  }
  // Removed from anywhere, whatever the directory then.
  snprintf(g_scratch, sizeof(g_scratch), "%s", absolute);
  free(absolute);
  StartWatcher();
  atexit(RemoveScratch);
  for (const Fixture& f : kFixtures) {
    if (f.content == nullptr) {
      if (mkdir(f.path, 0755) != 0) abort();
      continue;
    }
    FILE* out = fopen(f.path, "wb");
    if (out == nullptr) abort();
    fwrite(f.content, 1, strlen(f.content), out);
    fclose(out);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || ReachesOutside(data, size)) return 0;
  FILE* script = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (script == nullptr) abort();
  MakerSettings settings;
  InitMakerSettings(&settings);
  FileTable table = {};
  // Two workers and three files in flight: the queue's hand-over between
  // threads is exercised without starting a thread for every core on every
  // input.
  const CompressOptions options = {2, 3, CompressWithMemory, 0};
  const int result = ReadScriptWith(SystemDisk(), script, &settings, &table, &options);
  fclose(script);
  if (result != 0 && result != 1) abort();
  CheckResult(settings, table);
  for (int32_t i = 0; i < table.count; ++i) free(table.entries[i].data);
  free(table.entries);
  return 0;
}
