// libFuzzer target: the installer stub's expansion of path variables
// (ExpandPathVariables) and the target paths that it builds from stored
// names (BuildTargetPath), natively on a machine held in memory
// (fuzz/stub_environment.h): the input's first lines are the machine, the
// rest the text. The expansion runs into buffers of exactly their stated
// capacity, from 1 byte to a target path's, and must write what the plain
// model writes; the text as a stored name (at most 259 characters, as the
// package holds it) must give the target path that its rules give.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "format/quib_format.h"
#include "fuzz/stub_environment.h"
#include "stub/path_variables.h"
#include "stub/target_path.h"

namespace {

using namespace quib_fuzz;

// Stops the run when `got` is not `want`.
void Same(const char* got, const std::string& want, const char* what, size_t cap) {
  if (want != got) {
    fprintf(stderr, "%s with capacity %zu: got \"%s\", want \"%s\"\n", what, cap, got,
            want.c_str());
    abort();
  }
}

// Expands `text` into an exact block of `cap` bytes and checks it.
void CheckExpansion(const std::string& text, size_t cap) {
  char* out = ExactCopy("", cap);
  const int replaced = quib::ExpandPathVariables(out, cap, text.c_str());
  int want_replaced = 0;
  const std::string want = ModelExpand(text, cap, &want_replaced);
  Same(out, want, "expansion", cap);
  if (replaced != want_replaced) abort();
  free(out);
}

// The target path of the stored name `name`, by the rules of
// stub/target_path.h.
std::string ModelTarget(const std::string& name) {
  const size_t cap = quib::kTargetPathSize;
  int replaced = 0;
  const std::string expanded = ModelExpand(name, cap, &replaced);
  if (replaced) return expanded;
  const std::string dir = g_environment.install_dir;
  std::string target;
  if (!name.empty() && name[0] == '\\') {
    target = dir.substr(0, 1) + ":" + name;
  } else if (name.size() >= 2 && name[1] == ':') {
    target = name;
  } else {
    target = dir + name;
  }
  return target.substr(0, cap - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = ReadEnvironment(data, size);
  // Every small capacity, where the cuts fall inside names and values,
  // then the stub's own buffers.
  for (size_t cap = 1; cap <= 40; ++cap) CheckExpansion(text, cap);
  const size_t caps[] = {quib::kPathFieldSize - 1, quib::kPathFieldSize, quib::kPathFieldSize + 1,
                         quib::kTargetPathSize};
  for (size_t cap : caps) CheckExpansion(text, cap);

  const std::string name = text.substr(0, quib::kPathFieldSize - 1);
  char* stored = ExactCopy(name, name.size() + 1);
  char* target = ExactCopy("", quib::kTargetPathSize);
  quib::BuildTargetPath(target, stored, g_environment.install_dir);
  Same(target, ModelTarget(name), "target path", quib::kTargetPathSize);
  free(target);
  free(stored);
  ReleaseEnvironment();
  return 0;
}
