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

// Whether `arg` is one of the options that stand alone: -h, --help and
// --version.
static bool IsAloneOption(const char* arg) {
  return strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0 || strcmp(arg, "--version") == 0;
}

// Takes the -C options out of `argv` into `options`, and the other
// arguments, in their order, into `rest` (room for argc pointers), with
// their count in `*rest_count`. Returns false, with the mistake set, when
// a -C is not followed by a folder or there are too many of them.
static bool TakeFolders(int argc, char** argv, MakerOptions* options, char** rest,
                        int* rest_count) {
  *rest_count = 0;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) options_end = true;
    if (options_end || strcmp(argv[i], "-C") != 0) {
      rest[(*rest_count)++] = argv[i];
      continue;
    }
    if (i + 1 == argc) {
      options->mistake = kUsageFolderMissing;
      return false;
    }
    if (options->folder_count == kMaxFolderChanges) {
      options->mistake = kUsageTooManyFolders;
      return false;
    }
    options->folders[options->folder_count++] = argv[++i];
  }
  return true;
}

void ParseMakerOptions(int argc, char** argv, MakerOptions* options) {
  memset(options, 0, sizeof(*options));
  // What is left once the folders are taken out: at most argc - 1. No
  // command line of the maker comes near this many.
  char* args[256];
  int count = 0;
  if (argc > (int)(sizeof(args) / sizeof(args[0])) ||
      !TakeFolders(argc, argv, options, args, &count)) {
    options->action = kActionUsage;
    options->usage_of = kActionMake;
    return;
  }
  if (count == 1 && IsAloneOption(args[0])) {
    options->action = strcmp(args[0], "--version") == 0 ? kActionVersion : kActionHelp;
    return;
  }
  int action = kActionMake;
  int misplaced = 0;  // an option where it has no place
  const char* names[2] = {nullptr, nullptr};
  int name_count = 0;
  bool options_end = false;
  for (int i = 0; i < count; ++i) {
    const char* arg = args[i];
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
    } else if (!options_end && IsAloneOption(arg)) {
      misplaced = 1;  // these stand alone
    } else if (!options_end && arg[0] == '-' && arg[1] != 0) {
      if (options->unknown == nullptr) options->unknown = arg;
    } else {
      if (name_count < 2) names[name_count] = arg;
      ++name_count;
    }
  }
  const int wanted_names = action == kActionExtract ? 2 : 1;
  const bool fits = !misplaced && options->unknown == nullptr && name_count == wanted_names &&
                    (!options->json || action == kActionList) &&
                    (!options->force || action == kActionExtract);
  options->file = names[0];
  options->dir = action == kActionExtract ? names[1] : nullptr;
  options->action = fits ? action : kActionUsage;
  options->usage_of = action;
  if (options->unknown != nullptr) options->mistake = kUsageUnknownOption;
}

}  // namespace quib
