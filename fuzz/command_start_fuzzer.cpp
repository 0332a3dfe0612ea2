// libFuzzer target: the installer stub's post-install commands, natively on
// a machine held in memory (fuzz/stub_environment.h): the input's first
// lines are the machine, with the programs that start, the rest the
// command list as the package holds it. The list is cut into its items
// (NextCommand) and each is started (StartCommand) as the install run does.
// Each command line that the system is given must be the one that the
// rules give, tried in their order until a program starts; each command
// is logged once, as started or not; and the list is left as it was, but
// for its cuts.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "format/quib_format.h"
#include "fuzz/stub_environment.h"
#include "stub/command_line.h"
#include "stub/command_start.h"
#include "stub/install_log.h"
#include "stub/package.h"

namespace {

using namespace quib_fuzz;

// The log's lines of one input.
std::vector<std::string> g_lines;

// LogSinkFn into g_lines.
void KeepLine(void*, const char* line, uint32_t length) {
  g_lines.push_back(std::string(line, length));
}

// `*line` with `text` expanded after it, as the stub appends to a command
// line of kCommandLineSize bytes.
void AppendExpandedModel(std::string* line, const std::string& text) {
  int replaced = 0;
  *line += ModelExpand(text, quib::kCommandLineSize - line->size(), &replaced);
}

// The command lines that the rules of stub/command_start.h give for
// `item`, in the order in which they are tried.
std::vector<std::string> ModelTries(const std::string& written) {
  size_t first = 0;
  while (first < written.size() && quib::IsBlank(written[first])) ++first;
  const std::string item = written.substr(first);
  int replaced = 0;
  ModelExpand(item, quib::kCommandLineSize, &replaced);
  const std::string base = replaced ? "" : g_environment.install_dir;
  const int quoted = !item.empty() && item[0] == '"';
  std::vector<std::string> tries;
  // Where the program may end: the closing quote (or the end), or else
  // each blank and the end.
  std::vector<size_t> cuts;
  if (quoted) {
    const size_t close = item.find('"', 1);
    cuts.push_back(close == std::string::npos ? item.size() : close);
  } else {
    for (size_t i = 0; i < item.size(); ++i) {
      if (quib::IsBlank(item[i])) cuts.push_back(i);
    }
    cuts.push_back(item.size());
  }
  const size_t start = quoted ? 1 : 0;
  for (size_t cut : cuts) {
    if (cut == start) break;
    std::string line = ("\"" + base).substr(0, quib::kCommandLineSize - 1);
    AppendExpandedModel(&line, item.substr(start, cut - start));
    line = (line + "\"").substr(0, quib::kCommandLineSize - 1);
    const size_t rest = quoted && cut < item.size() ? cut + 1 : cut;
    AppendExpandedModel(&line, item.substr(rest));
    tries.push_back(line);
  }
  return tries;
}

// 1 when the program of the command line `line` starts.
int Starts(const std::string& line) {
  const size_t close = line.find('"', 1);
  if (close == std::string::npos) return 0;
  const std::string program = line.substr(1, close - 1);
  for (const std::string& p : g_environment.programs) {
    if (p == program) return 1;
  }
  return 0;
}

// Stops the run with `what`.
[[noreturn]] void Fail(const char* what, const std::string& item) {
  fprintf(stderr, "%s, for the command \"%s\"\n", what, item.c_str());
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = ReadEnvironment(data, size);
  quib::g_log.sink = KeepLine;
  quib::g_log.context = nullptr;
  // The list as the package holds it: in its field, terminated inside it.
  char* list = ExactCopy(text, quib::kCommandListSize);
  const std::string original = list;
  char* pos = list;
  while (*pos != 0) {
    char* item = quib::NextCommand(&pos);
    const std::string written = item;
    const std::vector<std::string> want = ModelTries(written);
    g_environment.started.clear();
    g_lines.clear();
    const int not_started = g_environment.not_started;
    quib::StartCommand(item, g_environment.install_dir);
    if (written != item) Fail("the command was changed", written);
    // Tried in order until one starts.
    size_t tries = 0;
    while (tries < want.size() && !Starts(want[tries])) ++tries;
    if (tries < want.size()) ++tries;
    if (g_environment.started.size() != tries) Fail("not the tries that the rules give", written);
    for (size_t i = 0; i < tries; ++i) {
      if (g_environment.started[i] != want[i]) {
        fprintf(stderr, "try %zu: got \"%s\", want \"%s\"\n", i, g_environment.started[i].c_str(),
                want[i].c_str());
        Fail("a command line that the rules do not give", written);
      }
    }
    const int started = tries > 0 && Starts(want[tries - 1]);
    const int noted = g_environment.not_started - not_started;
    if (want.empty()) {
      if (!g_lines.empty() || noted != 0) Fail("a command without a program was logged", written);
      continue;
    }
    if (g_lines.size() != 1) Fail("not one log line", written);
    const char* label = started ? "Started: " : "Not started: ";
    if (g_lines[0].compare(0, strlen(label), label) != 0) Fail("the wrong log line", written);
    if (noted != (started ? 0 : 1)) Fail("the closing text was not told", written);
  }
  // Only the cuts changed the list.
  for (size_t i = 0; i < original.size(); ++i) {
    const char want = original[i] == quib::kCommandSeparator ? 0 : original[i];
    if (list[i] != want) Fail("the list was changed", original);
  }
  free(list);
  quib::g_log.sink = nullptr;
  ReleaseEnvironment();
  return 0;
}
