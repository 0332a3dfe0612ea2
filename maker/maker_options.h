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

// A command line as the maker takes it.
struct MakerOptions {
  int action;        // a MakerAction
  int usage_of;      // for kActionUsage: the action whose usage to show
  int json;          // --json: the listing as JSON
  int force;         // --force: extracted files replace existing ones
  const char* file;  // the QUIBscript, or the QUIBfile to look into
  const char* dir;   // the folder that --extract writes below
};

// Reads the `argc` arguments of `argv` (as main receives them) into
// `options`. -h, --help and --version stand alone, and nowhere else. Otherwise --list,
// --verify and --extract choose what to do, at most one of them, with
// --json for --list and --force for --extract, anywhere on the line;
// every other argument, and every one after "--", is a name: one (the
// QUIBscript, or the QUIBfile), or two for --extract (the QUIBfile, then
// the folder). A line that breaks these rules gives kActionUsage.
void ParseMakerOptions(int argc, char** argv, MakerOptions* options);

// The usage line of `action`, ended by a line break.
const char* UsageOf(int action);

}  // namespace quib

#endif  // QUIB_MAKER_MAKER_OPTIONS_H_
