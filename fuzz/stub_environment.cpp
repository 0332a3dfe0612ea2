/*
 * Answers the stub's environment calls from one simulated machine, g_environment, while a separate
 * model works out what path expansion should give on that same machine. ReadEnvironment fills the
 * state from an input's first lines; the calls and ModelExpand then read it, and StartProcess and
 * NoteCommandNotStarted record in it what the stub did. ReleaseEnvironment ends the round and
 * belongs before the next ReadEnvironment, which takes a new block. A registry, settings or
 * process call with arguments outside the expected ones aborts the run.
 */
#include "fuzz/stub_environment.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "format/path_variables.h"
#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/command_start.h"
#include "stub/install_log.h"
#include "stub/path_environment.h"
#include "stub/path_variables.h"

namespace quib_fuzz {

StubEnvironment g_environment;

namespace {

// Copies `value` into `buf` (`cap` bytes) as a lookup that returns it whole
// or not at all does. Returns 1 when it fit.
int CopyWhole(const Value& value, char* buf, size_t cap) {
  // The terminator needs a byte too, so 259 characters are the most that fit in 260; on failure
  // `buf` is left untouched.
  if (!value.present || value.text.size() >= cap) return 0;
  memcpy(buf, value.text.c_str(), value.text.size() + 1);
  return 1;
}

// Stops the run when an environment call was asked for something that the
// stub never asks.
[[noreturn]] void Unexpected(const char* what) {
  fprintf(stderr, "unexpected environment call: %s\n", what);
  abort();
}

// The text `s` cut at `cap - 1` characters, as a bounded append leaves it.
void AppendCut(std::string* out, size_t cap, const std::string& s) {
  // Compared before subtracting, since the unsigned difference would wrap to a huge room if `out`
  // were already longer than cap - 1.
  const size_t room = cap - 1 > out->size() ? cap - 1 - out->size() : 0;
  out->append(s, 0, room);
}

// The settings file of the host, where the stub looks for it.
std::string SettingsPath() {
  // ReadEnvironment leaves the directory with a final backslash, so "C:\Amp\" gives
  // "C:\Amp\\harbek.ini" with two in a row. ReadSettingsText compares the path byte for byte, so
  // the doubling matters.
  std::string path = g_environment.install_dir;
  path += "\\harbek.ini";
  return path.substr(0, quib::kPathFieldSize - 1);
}

// Appends the model's value of the path variable of kind `kind`.
void ModelValue(std::string* out, size_t cap, int kind) {
  const size_t start = out->size();
  if (kind == quib::kVisDirVariable || kind == quib::kDspDirVariable) {
    const Value& v = kind == quib::kVisDirVariable ? g_environment.vis_dir : g_environment.dsp_dir;
    // ModelExpand keeps `out` at most cap - 1 long, so the room is at least 1 and room - 1 below
    // cannot wrap.
    size_t room = cap - start;
    if (room > quib::kPathFieldSize) room = quib::kPathFieldSize;
    const std::string text = v.present ? v.text : "";
    const size_t got = text.size() < room - 1 ? text.size() : room - 1;
    out->append(text, 0, got);
    // Reached for a missing setting, an empty one, or a full buffer; in the last case both appends
    // add nothing.
    if (got == 0) {
      AppendCut(out, cap, g_environment.install_dir);
      AppendCut(out, cap, "\\Plugins");
    }
    // Takes off one backslash, and only from this value: the size test protects a backslash in the
    // text before it. After a cut value this can free a place for the next character.
    if (out->size() > start && out->back() == '\\') out->pop_back();
    return;
  }
  std::string value;
  const Value* v = nullptr;
  switch (kind) {
    case quib::kProgramFilesVariable:
      v = &g_environment.program_files;
      // A text of 260 characters or more counts as a failed lookup, as in CopyWhole, and is not
      // cut.
      value = v->present && v->text.size() < quib::kPathFieldSize ? v->text : "C:\\Program Files";
      break;
    case quib::kDesktopVariable:
      v = &g_environment.desktop;
      value = v->present && v->text.size() < quib::kPathFieldSize ? v->text : "C:\\";
      break;
    case quib::kInstallDirVariable:
      value = g_environment.install_dir;
      break;
    default:
      v = kind == quib::kWindowsDirVariable ? &g_environment.windows_dir
                                            : &g_environment.system_dir;
      // There is no default directory here: a failed or over-long lookup expands to nothing.
      if (v->present && v->text.size() < quib::kPathFieldSize) value = v->text;
  }
  AppendCut(out, cap, value);
}

}  // namespace

std::string ReadEnvironment(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  if (nul != std::string::npos) input.resize(nul);
  std::vector<std::string> lines;
  size_t at = 0;
  while (lines.size() < 8) {
    const size_t eol = input.find('\n', at);
    if (eol == std::string::npos) break;
    lines.push_back(input.substr(at, eol - at));
    at = eol + 1;
  }
  // An unfinished eighth line is not a line: without its '\n' it is dropped, and the returned text
  // is empty.
  const std::string rest = lines.size() == 8 ? input.substr(at) : "";
  while (lines.size() < 8) lines.push_back("!");

  // Leaves two bytes of the field, for the backslash and the terminator. A missing first line has
  // become "!" and gives the directory "!\".
  std::string dir = lines[0].substr(0, quib::kPathFieldSize - 2);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  g_environment.install_dir = ExactCopy(dir, quib::kPathFieldSize);
  quib::g_install_dir_reference = g_environment.install_dir;
  Value* const values[] = {&g_environment.program_files, &g_environment.desktop,
                           &g_environment.vis_dir,       &g_environment.dsp_dir,
                           &g_environment.windows_dir,   &g_environment.system_dir};
  for (int i = 0; i < 6; ++i) {
    values[i]->present = lines[1 + i] != "!";
    values[i]->text = values[i]->present ? lines[1 + i] : "";
  }
  g_environment.programs.clear();
  for (size_t from = 0; !lines[7].empty() && lines[7] != "!";) {
    const size_t bar = lines[7].find('|', from);
    // Without a further '|', bar - from is a huge count, which substr cuts at the end of the line.
    // "a|" gives "a" and an empty name.
    g_environment.programs.push_back(lines[7].substr(from, bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  g_environment.started.clear();
  g_environment.not_started = 0;
  return rest;
}

void ReleaseEnvironment() {
  free(g_environment.install_dir);
  g_environment.install_dir = nullptr;
  quib::g_install_dir_reference = nullptr;
}

std::string ModelExpand(const std::string& input, size_t cap, int* replaced) {
  std::string out;
  *replaced = 0;
  for (size_t i = 0; i < input.size();) {
    int kind = -1;
    size_t name_length = 0;
    if (input[i] == '$') {
      for (int k = 0; k < quib::kPathVariableCount && kind < 0; ++k) {
        // Names are tried in order of kind and the first that matches wins, so the order matters
        // if one name begins another.
        const char* name = quib::PathVariableName(k);
        name_length = strlen(name);
        if (input.compare(i, name_length, name) == 0) kind = k;
      }
    }
    if (kind < 0) {
      if (out.size() + 1 < cap) out += input[i];
      ++i;
      continue;
    }
    // The value goes straight to `out` and is not searched for names again. The name is consumed,
    // and `*replaced` set, even when nothing of the value fits.
    ModelValue(&out, cap, kind);
    i += name_length;
    *replaced = 1;
  }
  return out;
}

char* ExactCopy(const std::string& text, size_t size) {
  char* block = static_cast<char*>(malloc(size));
  if (block == nullptr) abort();
  quib::SetField(block, size, text.c_str());
  return block;
}

}  // namespace quib_fuzz

namespace quib {

using quib_fuzz::g_environment;

int ReadProgramFilesValue(char* buf) {
  return quib_fuzz::CopyWhole(g_environment.program_files, buf, kPathFieldSize);
}

int ReadUserRegistryText(const char* key, const char* value, char* buf) {
  if (strcmp(key, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders") != 0 ||
      strcmp(value, "Desktop") != 0) {
    quib_fuzz::Unexpected("registry value");
  }
  return quib_fuzz::CopyWhole(g_environment.desktop, buf, kPathFieldSize);
}

uint32_t ReadSettingsText(const char* section, const char* key, const char* fallback, char* out,
                          uint32_t room, const char* path) {
  const quib_fuzz::Value* v = nullptr;
  if (strcmp(key, "VISDir") == 0) v = &g_environment.vis_dir;
  if (strcmp(key, "DSPDir") == 0) v = &g_environment.dsp_dir;
  // An unknown key leaves `v` null and ends here, as Unexpected does not return.
  if (strcmp(section, "Harbek") != 0 || v == nullptr || path != quib_fuzz::SettingsPath() ||
      room == 0) {
    quib_fuzz::Unexpected("settings text");
  }
  // The fallback stands in for a missing setting only; a present but empty one stays empty.
  const std::string text = v->present ? v->text : fallback;
  const size_t got = text.size() < room - 1 ? text.size() : room - 1;
  memcpy(out, text.data(), got);
  out[got] = 0;
  return (uint32_t)got;
}

namespace {

// A system directory as GetWindowsDirectoryA gives it.
uint32_t ReadDirectory(const quib_fuzz::Value& value, char* buf, uint32_t cap) {
  if (!value.present) return 0;
  // Too small a buffer gets the size needed, terminator included, and no text: 260 characters with
  // a `cap` of 260 return 261. A copy that fits returns the length without the terminator, so a
  // result of `cap` or more means failure.
  if (value.text.size() + 1 > cap) return (uint32_t)value.text.size() + 1;
  memcpy(buf, value.text.c_str(), value.text.size() + 1);
  return (uint32_t)value.text.size();
}

}  // namespace

uint32_t ReadWindowsDir(char* buf, uint32_t cap) {
  return ReadDirectory(g_environment.windows_dir, buf, cap);
}

uint32_t ReadSystemDir(char* buf, uint32_t cap) {
  return ReadDirectory(g_environment.system_dir, buf, cap);
}

uint32_t StartProcess(char* line, const char* dir) {
  const size_t n = BoundedLength(line, kCommandLineSize);
  if (n >= kCommandLineSize || strcmp(dir, g_environment.install_dir) != 0) {
    quib_fuzz::Unexpected("process start");
  }
  // Recorded before the program is looked up, so attempts that fail are listed too.
  g_environment.started.push_back(line);
  // The program: between the line's first quote and the next.
  const std::string text = line;
  if (text.empty() || text[0] != '"') return 2;
  const size_t close = text.find('"', 1);
  if (close == std::string::npos) return 2;
  const std::string program = text.substr(1, close - 1);
  // The match is exact, including case and the form of the path.
  for (const std::string& p : g_environment.programs) {
    if (p == program) return 0;
  }
  return 2;  // ERROR_FILE_NOT_FOUND
}

void NoteCommandNotStarted() {
  ++g_environment.not_started;
}

void AppendReason(char* out, size_t cap, size_t* len, uint32_t error) {
  AppendText(out, cap, len, "(Windows error ");
  AppendNumber(out, cap, len, error);
  AppendText(out, cap, len, ")");
}

}  // namespace quib
