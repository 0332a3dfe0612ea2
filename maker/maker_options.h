// The maker's command line, read in one place: what it asks for, and the
// names it gives.
#ifndef QUIB_MAKER_MAKER_OPTIONS_H_
#define QUIB_MAKER_MAKER_OPTIONS_H_

namespace quib {

// What a command line asks the maker to do.
enum MakerAction {
  kActionMake = 0,  // turn the QUIBscript `file` into a QUIBfile
  kActionHelp,      // -h or --help
  kActionVersion,   // --version
  kActionList,      // --list [--json] QUIBfile
  kActionVerify,    // --verify QUIBfile
  kActionExtract,   // --extract [--force] QUIBfile DIR
  kActionUsage,     // not understood: show the usage of `usage_of`
};

// What is wrong with a command line of kActionUsage, when it is more than
// the count of its names.
enum UsageMistake {
  kUsageOnly = 0,        // nothing more to say than the usage
  kUsageUnknownOption,   // `unknown` begins with "-" but is no option
  kUsageFolderMissing,   // -C ends the line
  kUsageTooManyFolders,  // more than kMaxFolderChanges -C options
};

// Most -C options that one command line may give.
const int kMaxFolderChanges = 16;

// A command line as the maker takes it.
struct MakerOptions {
  int action;        // a MakerAction
  int usage_of;      // for kActionUsage: the action whose usage to show
  int json;          // --json: the listing as JSON
  int force;         // --force: extracted files replace existing ones
  const char* file;  // the QUIBscript, or the QUIBfile to look into
  const char* dir;   // the folder that --extract writes below
  // -C DIR: the folders to change to, in order, before anything else.
  const char* folders[kMaxFolderChanges];
  int folder_count;
  int mistake;          // for kActionUsage: an UsageMistake
  const char* unknown;  // for kUsageUnknownOption: the argument
};

// Reads the `argc` arguments of `argv` (as main receives them) into
// `options`. "-C DIR", anywhere before "--" and as often as
// kMaxFolderChanges, names a folder to run in, as make and git have it;
// besides those, -h, --help and --version stand alone, and nowhere else.
// Otherwise --list, --verify and --extract choose what to do, at most one
// of them, with --json for --list and --force for --extract, anywhere on
// the line; any other argument that begins with "-" (but "-" alone) is an
// unknown option; every other argument, and every one after "--", is a
// name: one (the QUIBscript, or the QUIBfile), or two for --extract (the
// QUIBfile, then the folder). A line that breaks these rules gives
// kActionUsage, with the mistake when it is one of UsageMistake.
void ParseMakerOptions(int argc, char** argv, MakerOptions* options);

// The usage line of `action`, ended by a line break.
const char* UsageOf(int action);

}  // namespace quib

#endif  // QUIB_MAKER_MAKER_OPTIONS_H_
