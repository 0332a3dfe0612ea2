#include "maker/maker_options.h"

#include <string.h>

namespace quib {

const char* UsageOf(int action) {
  switch (action) {
    case kActionList:
      return "Usage: smidquib --list [--json] QUIBfile\n";
    case kActionVerify:
      return "Usage: smidquib --verify QUIBfile\n";
    case kActionExtract:
      return "Usage: smidquib --extract [--force] QUIBfile DIR\n";
    default:
      return "Usage: smidquib QUIBscript.qsc\n";
  }
}

void ParseMakerOptions(int argc, char** argv, MakerOptions* options) {
  memset(options, 0, sizeof(*options));
  if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    options->action = kActionHelp;
    return;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    options->action = kActionVersion;
    return;
  }
  int action = kActionMake;
  int misplaced = 0;  // an option where it has no place
  const char* names[2] = {nullptr, nullptr};
  int name_count = 0;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    int chosen = kActionMake;
    if (!options_end && strcmp(arg, "--") == 0) {
      options_end = true;
      continue;
    }
    if (!options_end) {
      if (strcmp(arg, "--list") == 0) chosen = kActionList;
      if (strcmp(arg, "--verify") == 0) chosen = kActionVerify;
      if (strcmp(arg, "--extract") == 0) chosen = kActionExtract;
    }
    if (chosen != kActionMake) {
      if (action != kActionMake) misplaced = 1;
      if (action == kActionMake) action = chosen;
    } else if (!options_end && strcmp(arg, "--json") == 0) {
      options->json = 1;
    } else if (!options_end && strcmp(arg, "--force") == 0) {
      options->force = 1;
    } else if (!options_end && (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0 ||
                                strcmp(arg, "--version") == 0)) {
      misplaced = 1;  // these stand alone
    } else {
      if (name_count < 2) names[name_count] = arg;
      ++name_count;
    }
  }
  const int wanted_names = action == kActionExtract ? 2 : 1;
  const bool fits = !misplaced && name_count == wanted_names &&
                    (!options->json || action == kActionList) &&
                    (!options->force || action == kActionExtract);
  options->file = names[0];
  options->dir = action == kActionExtract ? names[1] : nullptr;
  options->action = fits ? action : kActionUsage;
  options->usage_of = action;
}

}  // namespace quib
