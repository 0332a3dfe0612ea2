// Both makers on generated file names and search patterns: the same
// messages, exit codes and bytes, and what they find is what Windows's
// documented rules find. Where Wine's search departs from those rules, the
// Linux maker follows the rules, and the case is listed below as a known
// Wine difference.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/both_makers.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib_test::BothMakersTest;
using quib_test::FinishIn;
using quib_test::LinuxMakerArgs;
using quib_test::RunResult;
using quib_test::StartIn;
using quib_test::WindowsMakerArgs;
using quib_test::WriteFile;

// ---------------------------------------------------------------------------
// What Windows finds, by its documented rules, written here a second time in
// another way (regular expressions) than the maker's own matcher.

std::string TrimMask(const std::string& mask) {
  size_t k = mask.size();
  while (k > 0 && (mask[k - 1] == ' ' || mask[k - 1] == '.')) --k;
  if (k < mask.size() && k > 0 && mask[k - 1] == '*' && mask[k] == '.') ++k;
  return mask.substr(0, k);
}

bool DocumentedFinds(const std::string& raw_mask, const std::string& name) {
  // "." and ".." name a directory itself, which the search finds.
  if (raw_mask == "." || raw_mask == "..") return name == raw_mask;
  const std::string mask = TrimMask(raw_mask);
  if (mask.empty()) return false;
  if (mask == "*" || mask == "*.*") return true;
  std::string re;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    const char next = i + 1 < mask.size() ? mask[i + 1] : 0;
    if (c == '*' && i + 2 == mask.size() && next == '.') {
      re += "(?:[^.]|\\.(?=.*\\.))*";  // any run that leaves the last period
      break;
    }
    if (c == '?') {
      re += "(?:[^.]|(?=\\.|$))";  // one non-period, or nothing before one
    } else if (c == '.' && (next == '?' || next == '*')) {
      re += "(?:\\.|$)";
    } else if (c == '*') {
      re += ".*";
    } else if (isalnum((unsigned char)c)) {
      re += c;
    } else {
      re += std::string("[") + c + "]";
    }
  }
  return std::regex_match(name, std::regex(re, std::regex::ECMAScript | std::regex::icase));
}

// What Wine 8's search finds instead: "?" takes any one character, after a
// "*" the next literal character is looked for (so "*?" finds nothing),
// trailing "." and "*" of the mask may match nothing, and a mask loses every
// trailing blank and period first, the one of "*." too.
bool WineFinds(const std::string& raw_mask, const std::string& name) {
  if (raw_mask == "." || raw_mask == "..") return name == raw_mask;
  std::string mask = raw_mask;
  while (!mask.empty() && (mask.back() == ' ' || mask.back() == '.')) mask.pop_back();
  if (mask.empty()) return false;
  if (mask == "*.*") mask = "*";
  const auto same = [](char a, char b) {
    return toupper((unsigned char)a) == toupper((unsigned char)b);
  };
  size_t m = 0, n = 0, joker = std::string::npos, retry = 0;
  while (n < name.size() && m < mask.size()) {
    if (mask[m] == '*') {
      while (m < mask.size() && mask[m] == '*') ++m;
      if (m == mask.size()) return true;
      joker = m;
      while (n < name.size() && !same(name[n], mask[m])) ++n;
      retry = n;
    } else if (mask[m] == '?') {
      ++m;
      ++n;
    } else if (same(mask[m], name[n])) {
      ++m;
      ++n;
      if (m == mask.size()) {
        if (n == name.size()) return true;
        if (joker != std::string::npos) m = joker;
      }
    } else if (joker != std::string::npos) {
      m = joker;
      n = ++retry;
    } else {
      return false;
    }
  }
  while (m < mask.size() && (mask[m] == '.' || mask[m] == '*')) ++m;
  return n == name.size() && m == mask.size();
}

// Whether Windows could hold `name` as an 8.3 name. Wine makes up a short
// name for every other one and finds it by that too; the made-up part
// cannot be foretold.
bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  if (name.find_first_of(" +=,;[]*?<>|\"") != std::string::npos) return false;
  if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
  return dot > 0 && dot <= 8 && name.size() - dot - 1 <= 3 &&
         name.find('.', dot + 1) == std::string::npos;
}

// Letters folded to upper case, then the bytes: the maker's order.
bool SortsBefore(const std::string& a, const std::string& b) {
  const auto fold = [](std::string s) {
    for (char& c : s) c = (char)toupper((unsigned char)c);
    return s;
  };
  const std::string x = fold(a), y = fold(b);
  return x != y ? x < y : a < b;
}

// A directory's entries as a test lays them out.
struct Entry {
  std::string name;
  bool is_directory;
};

// The files that a search for `mask` among `entries` hands the maker, in
// order and joined by "|"; "<none>" when it finds no entry at all, not even
// a directory (a subdirectory's "." and ".." count). `finds` is the rule
// that decides, and `also` names a file found whatever the rule says.
std::string FoundFiles(const std::vector<Entry>& entries, const std::string& mask,
                       bool (*finds)(const std::string&, const std::string&),
                       const std::function<bool(const std::string&)>& also = nullptr) {
  std::vector<Entry> found;
  bool any = finds(mask, ".") || finds(mask, "..");
  for (const Entry& e : entries) {
    if (!finds(mask, e.name) && !(also && !e.is_directory && also(e.name))) continue;
    any = true;
    found.push_back(e);
  }
  if (!any) return "<none>";
  const auto before = [](const Entry& a, const Entry& b) { return SortsBefore(a.name, b.name); };
  std::sort(found.begin(), found.end(), before);
  // A name without wildcards names one entry, as on a volume that ignores
  // case: the one spelt so, or else the first.
  if (mask.find_first_of("*?<>\"") == std::string::npos && found.size() > 1) {
    const auto exact = std::find_if(found.begin(), found.end(),
                                    [&](const Entry& e) { return e.name == TrimMask(mask); });
    found = {exact != found.end() ? *exact : found.front()};
  }
  std::string joined;
  for (const Entry& e : found) {
    if (!e.is_directory) joined += (joined.empty() ? "" : "|") + e.name;
  }
  return joined;
}

// The files that a maker's output says it added, as DocumentedFiles joins
// them; "<none>" for a search that found nothing.
std::string AddedFiles(const std::string& out) {
  if (out.find("(file not found)") != std::string::npos) return "<none>";
  std::string joined;
  for (size_t at = out.find("Added file "); at != std::string::npos;
       at = out.find("Added file ", at + 1)) {
    const size_t open = out.find(": \"", at) + 3;
    const size_t close = out.find("\" (", open);
    joined += (joined.empty() ? "" : "|") + out.substr(open, close - open);
  }
  return joined;
}

// Whether the files of list `b` include those of `a` and are among those of
// `c`, lists as FoundFiles gives them.
bool Within(const std::string& a, const std::string& b, const std::string& c) {
  const auto set = [](const std::string& list) {
    std::vector<std::string> names;
    if (list == "<none>") return names;
    size_t from = 0;
    for (size_t bar; (bar = list.find('|', from)) != std::string::npos; from = bar + 1) {
      names.push_back(list.substr(from, bar - from));
    }
    names.push_back(list.substr(from));
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> x = set(a), y = set(b), z = set(c);
  return std::includes(y.begin(), y.end(), x.begin(), x.end()) &&
         std::includes(z.begin(), z.end(), y.begin(), y.end());
}

// ---------------------------------------------------------------------------
// Generated cases.

// A small deterministic generator, so that every run tries the same cases.
struct Random {
  quib_test::Xorshift32 bits;
  size_t Below(size_t n) { return bits.Next() % n; }
  bool Chance(int percent) { return (int)Below(100) < percent; }
  char From(const char* set) { return set[Below(strlen(set))]; }
};

// A name Windows can hold: blanks and periods anywhere but at the end,
// letters of both cases, sometimes an extension, sometimes long enough to be
// no 8.3 name.
std::string RandomName(Random* r) {
  std::string name;
  const size_t length = 1 + r->Below(r->Chance(20) ? 12 : 5);
  for (size_t i = 0; i < length; ++i) {
    name += r->Chance(15) ? r->From(" .") : r->From("abcABC12_");
  }
  if (r->Chance(50)) {
    name += ".";
    for (size_t i = 1 + r->Below(4); i > 0; --i) name += r->From("txtTXab");
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name.empty() || name == "." || name == ".." ? "n" : name;
}

// A pattern: either a found name with wildcards put in, letters in another
// case and a tail, or wildcards, blanks and periods at random.
std::string RandomPattern(Random* r, const std::vector<Entry>& entries) {
  std::string pattern;
  if (r->Chance(60)) {
    for (char c : entries[r->Below(entries.size())].name) {
      if (r->Chance(15)) {
        pattern += '?';
      } else if (r->Chance(8)) {
        pattern += '*';
      } else if (r->Chance(25) && isalpha((unsigned char)c)) {
        pattern += (char)(islower((unsigned char)c) ? toupper(c) : tolower(c));
      } else {
        pattern += c;
      }
    }
    static const char* const kTails[] = {"", "", "", "*", ".*", "*.", "*.*", " ", ".", " .", "?"};
    pattern += kTails[r->Below(sizeof(kTails) / sizeof(kTails[0]))];
  } else {
    for (size_t i = 1 + r->Below(6); i > 0; --i) pattern += r->From("aAbB1.. **??");
  }
  return pattern;
}

// One generated case that the makers disagreed on, and why.
struct Disagreement {
  std::string names, pattern, documented, linux_found, wine_found;
};

// Runs both makers on every case in `patterns` over the same `entries`,
// the Windows runs side by side. Returns the number of cases run.
int RunCases(const std::string& root, const std::vector<Entry>& entries,
             const std::vector<std::string>& patterns, Random* r,
             std::vector<Disagreement>* disagreements) {
  struct Case {
    std::string linux_dir, windows_dir, argument;
    pid_t windows_run;
  };
  std::vector<Case> cases;
  static const char* const kOutTails[] = {"", " ", ".", " . ", "..", ".exe ", ".exe."};
  // Spellings of the one directory "d" that Windows resolves alike (a
  // "/" would leave the found names without their directory).
  static const char* const kDirectories[] = {"d\\", "D\\", "d.\\", ".\\d\\", "x\\..\\d\\", "d\\\\"};
  static const char* const kScriptTails[] = {"", " ", ".", ". "};
  for (size_t i = 0; i < patterns.size(); ++i) {
    Case c;
    const std::string dir = root + "/case" + std::to_string(i);
    c.linux_dir = dir + "/linux";
    c.windows_dir = dir + "/windows";
    const std::string script = std::string("OutFile out") + kOutTails[r->Below(7)] + "\nAddFile " +
                               kDirectories[r->Below(6)] + patterns[i] + "\n";
    for (const std::string& copy : {c.linux_dir, c.windows_dir}) {
      fs::create_directories(copy + "/d");
      for (const Entry& e : entries) {
        if (e.is_directory) {
          fs::create_directory(copy + "/d/" + e.name);
        } else {
          WriteFile(copy + "/d/" + e.name, "bytes of " + e.name);
        }
      }
      WriteFile(copy + "/s.qsc", script);
    }
    c.argument = std::string("s.qsc") + kScriptTails[r->Below(4)];
    cases.push_back(c);
  }
  for (Case& c : cases) c.windows_run = StartIn(c.windows_dir, WindowsMakerArgs({c.argument}));
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    RunResult on_windows = FinishIn(c.windows_run, c.windows_dir);
    RunResult on_linux = FinishIn(StartIn(c.linux_dir, LinuxMakerArgs({c.argument})), c.linux_dir);
    // Each maker names its own current directory on standard error.
    on_windows.err = quib_test::MarkCurrentDir(on_windows.err, c.windows_dir);
    on_linux.err = quib_test::MarkCurrentDir(on_linux.err, c.linux_dir);
    std::string names;
    for (const Entry& e : entries) names += (names.empty() ? "" : "|") + e.name;
    SCOPED_TRACE("names \"" + names + "\", pattern \"" + patterns[i] + "\"");
    const std::string documented = FoundFiles(entries, patterns[i], DocumentedFinds);
    const std::string linux_found = AddedFiles(on_linux.out);
    EXPECT_EQ(linux_found, documented);
    if (on_linux.exit_code == on_windows.exit_code && on_linux.out == on_windows.out &&
        on_linux.err == on_windows.err) {
      quib_test::ExpectSameTrees(c.linux_dir, c.windows_dir);
      continue;
    }
    // The makers may differ only where Wine's search does not find what
    // the documented rules find, in one of the ways that the table of
    // known differences shows. Wine may find more names by made-up short
    // names, never fewer.
    const std::string wine_found = AddedFiles(on_windows.out);
    EXPECT_NE(wine_found, documented) << on_linux.out << on_windows.out;
    const std::string wine_bound = FoundFiles(entries, patterns[i], WineFinds);
    const std::string wine_widest = FoundFiles(
        entries, patterns[i], WineFinds, [](const std::string& n) { return !IsShortName(n); });
    EXPECT_TRUE(wine_found == wine_bound || Within(wine_bound, wine_found, wine_widest))
        << "a new kind of Wine difference: add a case of it to kWineDifferences\n"
        << on_windows.out;
    disagreements->push_back({names, patterns[i], documented, linux_found, wine_found});
  }
  return (int)cases.size();
}

TEST(NameRulesE2eTest, GeneratedNamesAndPatternsFindTheSameOnBothMakers) {
  const std::string root = quib_test::MakeTempDir();
  Random r{{0x9E3779B9u}};
  const auto start = std::chrono::steady_clock::now();
  const int kFixtures = 12, kPatternsEach = 20;
  int ran = 0;
  std::vector<Disagreement> disagreements;
  for (int f = 0; f < kFixtures; ++f) {
    // The whole test stays within its time even on a loaded machine; what
    // it ran is told below.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(150)) break;
    std::vector<Entry> entries;
    for (size_t n = 4 + r.Below(8); n > 0; --n) {
      const std::string name = RandomName(&r);
      // A Windows folder holds one of the names that differ only in case,
      // and the makers refuse a second.
      bool taken = false;
      for (const Entry& e : entries) taken = taken || strcasecmp(e.name.c_str(), name.c_str()) == 0;
      if (!taken) entries.push_back({name, r.Chance(10)});
    }
    std::vector<std::string> patterns;
    for (int p = 0; p < kPatternsEach; ++p) patterns.push_back(RandomPattern(&r, entries));
    ran += RunCases(root + "/f" + std::to_string(f), entries, patterns, &r, &disagreements);
    std::error_code ec;
    fs::remove_all(root + "/f" + std::to_string(f), ec);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%d generated cases in %.1f s; %zu where Wine departs from the documented rules:\n", ran,
         seconds, disagreements.size());
  for (const Disagreement& d : disagreements) {
    printf("  names \"%s\" pattern \"%s\": documented \"%s\", Wine \"%s\"\n", d.names.c_str(),
           d.pattern.c_str(), d.documented.c_str(), d.wine_found.c_str());
  }
  EXPECT_GE(ran, kPatternsEach);
}

// Every kind of disagreement between Wine's search and the documented rules
// found so far, each in a small case of its own. The Linux maker must find
// what the rules find, and Wine what it was seen to find: a case that Wine
// comes to agree on fails too, so that the table stays true.
struct WineDifference {
  const char* names;       // the files, joined by "|"
  const char* pattern;     // the mask behind "d\"
  const char* documented;  // the files found, as FoundFiles joins them
  const char* wine;
};
const WineDifference kWineDifferences[] = {
    // Wine's "?" takes exactly one character: never nothing at the end...
    {"a|ab", "a?", "a|ab", "ab"},
    {"b1.t", "b1.??", "b1.t", "<none>"},
    {"a|a.one", "a??.*", "a|a.one", "<none>"},
    {"2|ab", "??.", "2|ab", "ab"},
    // ...and a period too (here the "." of the directory itself).
    {"11_.txx|11_xtx", "11_?t*x", "11_xtx", "11_.txx|11_xtx"},
    {"b1.t", "B1?t ", "<none>", "b1.t"},
    {"ab", "?", "<none>", ""},
    // After a "*", Wine looks for the next character as it is written.
    {"ab|ab.c", "*?", "ab|ab.c", "<none>"},
    {"a.bx", "A.b*?", "a.bx", "<none>"},
    // Wine drops the period of a final "*." and finds every name.
    {"a.b|noext", "*.", "noext", "a.b|noext"},
    // Wine finds names by the short names it makes up as well.
    {"abc.txt|abc.txtx", "*.txt", "abc.txt", "abc.txt|abc.txtx"},
    {" bbA..tab|_Ab", "_*b ", "_Ab", " bbA..tab|_Ab"},
    // The DOS wildcards written into a pattern.
    {"ab|ab.c", "a<", "ab", "<none>"},
    {"a|ab", "a>", "a|ab", "ab"},
};

TEST_F(BothMakersTest, KnownWineDifferences) {
  int case_number = 0;
  for (const WineDifference& c : kWineDifferences) {
    SCOPED_TRACE(std::string("names \"") + c.names + "\", pattern \"" + c.pattern + "\"");
    const std::string dir = "d" + std::to_string(case_number++);
    std::string names = c.names;
    for (size_t from = 0, bar = 0; bar != std::string::npos; from = bar + 1) {
      bar = names.find('|', from);
      const std::string name = names.substr(from, bar - from);
      File(dir + "/" + name, name);
    }
    File("s.qsc", "AddFile " + dir + "\\" + c.pattern + "\n");
    const RunResult on_linux = quib_test::RunIn(linux_dir_, LinuxMakerArgs({"s.qsc"}));
    const RunResult on_windows = quib_test::RunIn(windows_dir_, WindowsMakerArgs({"s.qsc"}));
    EXPECT_EQ(AddedFiles(on_linux.out), c.documented) << on_linux.out << on_linux.err;
    EXPECT_EQ(AddedFiles(on_windows.out), c.wine) << on_windows.out << on_windows.err;
  }
}

TEST_F(BothMakersTest, TrailingBlanksAndPeriodsLeaveEveryName) {
  File("files/a.txt", "a");
  File("files/b.txt", "b");
  File("s.qsc", "OutFile Out.exe . \nAddFile files\\a.txt  \nAddFile FILES.\\b.txt.\n");
  for (const char* argument : {"s.qsc ", "s.qsc."}) {
    const RunResult r = Run({argument});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Added file 2: \"b.txt\""), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(linux_dir_ + "/Out.exe"));
    EXPECT_FALSE(fs::exists(linux_dir_ + "/Out.exe . "));
  }
}

TEST_F(BothMakersTest, NamesThatWindowsCannotHoldAreRefusedAlike) {
  // Such names exist only on a POSIX volume; both makers find them and then
  // cannot open them under that name.
  File("d/end ", "blank");
  File("d/end.", "period");
  struct Case {
    const char* script;
    const char* out_tail;
    const char* err;
  } cases[] = {
      {"AddFile d\\end*\n", "AddFile failed on line 1\nAborting QUIB creation process\n",
       "AddFile: No such file or directory\nTried the file \"d\\end \" in the current directory "
       "\"<cwd>\": No such file or directory\n"},
      {"OutFile a*b.exe\n", "Uncompressed size: 0 bytes\n",
       "Can't open output file: Invalid argument\nTried the output file \"a*b.exe\" in the "
       "current directory \"<cwd>\": Invalid argument\n"},
      {"OutFile a|b.exe\n", "Uncompressed size: 0 bytes\n",
       "Can't open output file: Invalid argument\nTried the output file \"a|b.exe\" in the "
       "current directory \"<cwd>\": Invalid argument\n"},
      {"OutFile ...\n", "Uncompressed size: 0 bytes\n",
       "Can't open output file: Permission denied\nTried the output file \"...\" in the current "
       "directory \"<cwd>\": Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    File("s.qsc", c.script);
    const RunResult r = Run({"s.qsc"});
    EXPECT_EQ(r.exit_code, 1);
    ASSERT_GE(r.out.size(), strlen(c.out_tail));
    EXPECT_EQ(r.out.substr(r.out.size() - strlen(c.out_tail)), c.out_tail);
    EXPECT_EQ(r.err, c.err);
  }
}

// Names that Windows cannot hold, and names close to them that it can, on
// both makers: each case is a script, and the file that a folder of its
// own holds, when it holds one. The Windows maker runs under Wine, whose
// search hands out the POSIX volume's names as they are and "finds" a
// device by its name whether a file of that name exists or not.
struct WindowsNameCase {
  const char* file;        // the file in d\, or null
  const char* script;      // the statements
  const char* statements;  // what they print, up to the statistics or the abort
};
const WindowsNameCase kWindowsNameCases[] = {
    // Devices, with any extension, in any case, with trailing periods and
    // blanks, found by a wildcard or named, there or not.
    {"NUL", "AddFile d\\*\n",
     "AddFile: \"NUL\" is a name that Windows keeps for the device NUL\n"
     "AddFile failed on line 1\n"},
    {"NUL", "AddFile d\\NUL\n",
     "AddFile: \"NUL\" is a name that Windows keeps for the device NUL\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile d\\nul\n",
     "AddFile: \"nul\" is a name that Windows keeps for the device NUL\n"
     "AddFile failed on line 1\n"},
    {"con.txt", "AddFile d\\*.txt\n",
     "AddFile: \"con.txt\" is a name that Windows keeps for the device CON\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile d\\con.txt\n",
     "AddFile: \"con.txt\" is a name that Windows keeps for the device CON\n"
     "AddFile failed on line 1\n"},
    {"Aux.", "AddFile d\\a*\n",
     "AddFile: \"Aux.\" is a name that Windows keeps for the device AUX\n"
     "AddFile failed on line 1\n"},
    {"nul .txt", "AddFile d\\n*\n",
     "AddFile: \"nul .txt\" is a name that Windows keeps for the device NUL\n"
     "AddFile failed on line 1\n"},
    {"COM1", "AddFile d\\COM1\n",
     "AddFile: \"COM1\" is a name that Windows keeps for the device COM1\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile d\\com9.log\n",
     "AddFile: \"com9.log\" is a name that Windows keeps for the device COM9\n"
     "AddFile failed on line 1\n"},
    {"lpt9.tar.gz", "AddFile d\\*\n",
     "AddFile: \"lpt9.tar.gz\" is a name that Windows keeps for the device LPT9\n"
     "AddFile failed on line 1\n"},
    {"Prn.doc", "AddFile d\\prn.DOC\n",
     "AddFile: \"prn.DOC\" is a name that Windows keeps for the device PRN\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile d\\nul. \n",
     "AddFile: \"nul. \" is a name that Windows keeps for the device NUL\n"
     "AddFile failed on line 1\n"},
    {"CONOUT$", "AddFile d\\c*\n",
     "AddFile: \"CONOUT$\" is a name that Windows keeps for the device CONOUT$\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile d\\conin$\n",
     "AddFile: \"conin$\" is a name that Windows keeps for the device CONIN$\n"
     "AddFile failed on line 1\n"},
    // Characters that no Windows name holds.
    {"JavaScript:alert(1).txt", "AddFile d\\*.txt\n",
     "AddFile: \"JavaScript:alert(1).txt\" holds \":\" (U+003A), which Windows does not allow "
     "in a name\n"
     "AddFile failed on line 1\n"},
    {"A:", "AddFile d\\*\n",
     "AddFile: \"A:\" holds \":\" (U+003A), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile d\\A:\n",
     "AddFile: \"A:\" holds \":\" (U+003A), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile C:*.txt\n",
     "AddFile: \"C:*.txt\" holds \":\" (U+003A), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a|b.txt", "AddFile d\\*\n",
     "AddFile: \"a|b.txt\" holds \"|\" (U+007C), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a|b.txt", "AddFile d\\a|b.txt\n",
     "AddFile: \"a|b.txt\" holds \"|\" (U+007C), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a\"b.txt", "AddFile d\\*\n",
     "AddFile: \"a\"b.txt\" holds \"\"\" (U+0022), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a<b.txt", "AddFile d\\*\n",
     "AddFile: \"a<b.txt\" holds \"<\" (U+003C), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a>b.txt", "AddFile d\\*\n",
     "AddFile: \"a>b.txt\" holds \">\" (U+003E), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a*b.txt", "AddFile d\\*\n",
     "AddFile: \"a*b.txt\" holds \"*\" (U+002A), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a?b.txt", "AddFile d\\*\n",
     "AddFile: \"a?b.txt\" holds \"?\" (U+003F), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a\\b.txt", "AddFile d\\*\n",
     "AddFile: \"a\\b.txt\" holds \"\\\" (U+005C), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"a\x01"
     "b.txt",
     "AddFile d\\*\n",
     "AddFile: \"a\\x01b.txt\" holds \"\\x01\" (U+0001), which Windows does not allow in a "
     "name\n"
     "AddFile failed on line 1\n"},
    {"a\x1f"
     "b.txt",
     "AddFile d\\*\n",
     "AddFile: \"a\\x1Fb.txt\" holds \"\\x1F\" (U+001F), which Windows does not allow in a "
     "name\n"
     "AddFile failed on line 1\n"},
    {nullptr, "AddFile d\\a\tb.txt\n",
     "AddFile: \"a\\x09b.txt\" holds \"\\x09\" (U+0009), which Windows does not allow in a "
     "name\n"
     "AddFile failed on line 1\n"},
    // The folders of the stored name.
    {"ok.txt", "SetOutPath CON\nAddFile d\\ok.txt\n",
     "Output path set to: \"CON\\\"\nAddFile: the stored name \"CON\\ok.txt\" holds \"CON\", a "
     "name that Windows keeps for the device CON\n"
     "AddFile failed on line 2\n"},
    {"ok.txt", "SetOutPath $VISDIR\\Skins\\lpt1 .d\\x\nAddFile d\\ok.txt\n",
     "Output path set to: \"$VISDIR\\Skins\\lpt1 .d\\x\\\"\nAddFile: the stored name "
     "\"$VISDIR\\Skins\\lpt1 .d\\x\\ok.txt\" holds \"lpt1 .d\", a name that Windows keeps for "
     "the device LPT1\n"
     "AddFile failed on line 2\n"},
    {"ok.txt", "SetOutPath x\\a:b\nAddFile d\\ok.txt\n",
     "Output path set to: \"x\\a:b\\\"\nAddFile: the stored name \"x\\a:b\\ok.txt\" holds \":\" "
     "(U+003A), which Windows does not allow in a name\n"
     "AddFile failed on line 2\n"},
    {"ok.txt", "SetOutPath x\\?\\y\nAddFile d\\ok.txt\n",
     "Output path set to: \"x\\?\\y\\\"\nAddFile: the stored name \"x\\?\\y\\ok.txt\" holds \"?\" "
     "(U+003F), which Windows does not allow in a name\n"
     "AddFile failed on line 2\n"},
    // A tree meets the same rules, and with the path variables refused no
    // found name can leave its output path.
    {"c:x.txt", "AddTree d\n",
     "AddFile: \"c:x.txt\" holds \":\" (U+003A), which Windows does not allow in a name\n"
     "AddFile failed on line 1\n"},
    {"NUL.txt", "AddTree d\n",
     "AddFile: \"NUL.txt\" is a name that Windows keeps for the device NUL\n"
     "AddFile failed on line 1\n"},
    {"$SYSDIR.ini", "AddTree d\n",
     "AddFile: \"$SYSDIR.ini\" holds \"$SYSDIR\", which the installer would take for a path "
     "variable\n"
     "AddFile failed on line 1\n"},
    // Names that Windows holds.
    {"ok.txt", "SetOutPath C:\\Temp\\nul-x\nAddFile d\\ok.txt\n",
     "Output path set to: \"C:\\Temp\\nul-x\\\"\nAdded file 1: \"ok.txt\" (10/2 bytes)\n"},
    {"nula.txt", "AddFile d\\*\n", "Added file 1: \"nula.txt\" (10/2 bytes)\n"},
    {"com0", "AddFile d\\com0\n", "Added file 1: \"com0\" (10/2 bytes)\n"},
    {"com10.txt", "AddFile d\\*\n", "Added file 1: \"com10.txt\" (10/2 bytes)\n"},
    {"lpt.nul", "AddFile d\\lpt.nul\n", "Added file 1: \"lpt.nul\" (10/2 bytes)\n"},
    {" nul", "AddFile d\\ nul\n", "Added file 1: \" nul\" (10/2 bytes)\n"},
    {"conin", "AddFile d\\*\n", "Added file 1: \"conin\" (10/2 bytes)\n"},
    {"a;b=c,d[1]#~'$%&@!^.txt", "AddFile d\\*\n",
     "Added file 1: \"a;b=c,d[1]#~'$%&@!^.txt\" (10/2 bytes)\n"},
};

// What a maker printed for the statements of its script: after the reader's
// heading, up to the statistics, or to the end.
std::string Statements(const std::string& out) {
  const std::string heading = "Processing QUIBscript\n---------------------\n";
  const size_t from = out.find(heading);
  if (from == std::string::npos) return "<no heading>";
  const std::string rest = out.substr(from + heading.size());
  const size_t statistics = rest.find("\n\nQUIB Statistics");
  const std::string abort = "Aborting QUIB creation process\n";
  if (statistics != std::string::npos) return rest.substr(0, statistics);
  if (rest.size() >= abort.size() &&
      rest.compare(rest.size() - abort.size(), abort.size(), abort) == 0) {
    return rest.substr(0, rest.size() - abort.size());
  }
  return rest;
}

TEST(NameRulesE2eTest, NamesWindowsCannotHoldAreRefusedAlikeByBothMakers) {
  const std::string root = quib_test::MakeTempDir();
  struct Run {
    std::string linux_dir, windows_dir;
    pid_t windows_run;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < sizeof(kWindowsNameCases) / sizeof(kWindowsNameCases[0]); ++i) {
    const WindowsNameCase& c = kWindowsNameCases[i];
    Run run{root + "/" + std::to_string(i) + "/linux", root + "/" + std::to_string(i) + "/windows",
            0};
    for (const std::string& dir : {run.linux_dir, run.windows_dir}) {
      fs::create_directories(dir + "/d");
      if (c.file != nullptr) WriteFile(dir + "/d/" + c.file, "x\n");
      WriteFile(dir + "/s.qsc", c.script);
    }
    runs.push_back(run);
  }
  // The Windows runs side by side, then the Linux runs one by one.
  for (Run& run : runs) run.windows_run = StartIn(run.windows_dir, WindowsMakerArgs({"s.qsc"}));
  for (size_t i = 0; i < runs.size(); ++i) {
    const WindowsNameCase& c = kWindowsNameCases[i];
    SCOPED_TRACE(testing::PrintToString(std::string(c.script)));
    const RunResult on_windows = FinishIn(runs[i].windows_run, runs[i].windows_dir);
    const RunResult on_linux =
        FinishIn(StartIn(runs[i].linux_dir, LinuxMakerArgs({"s.qsc"})), runs[i].linux_dir);
    const bool refused = strstr(c.statements, "AddFile failed") != nullptr;
    for (const RunResult* r : {&on_linux, &on_windows}) {
      EXPECT_EQ(Statements(r->out), c.statements) << (r == &on_linux ? "Linux" : "Windows") << "\n"
                                                  << r->out << r->err;
      EXPECT_EQ(r->exit_code, refused ? 1 : 0);
      EXPECT_EQ(r->err, "");
    }
    EXPECT_EQ(on_linux.out, on_windows.out);
    quib_test::ExpectSameTrees(runs[i].linux_dir, runs[i].windows_dir);
    // Nothing is written for a refused name.
    EXPECT_EQ(fs::exists(runs[i].linux_dir + "/quib.exe"), !refused);
  }
}

TEST_F(BothMakersTest, PatternsAndFoundPathsOf259AreTakenAnd260Refused) {
  // Two directories make a directory part of 242 characters.
  const std::string dir = std::string(120, 'D') + "\\" + std::string(120, 'E') + "\\";
  const std::string on_disk = std::string(120, 'D') + "/" + std::string(120, 'E') + "/";
  File(on_disk + "f.txt", "f");
  File(on_disk + std::string(13, 'n') + ".txt", "17");  // 259 with the directory
  File(on_disk + std::string(14, 'o') + ".txt", "18");  // 260
  struct Case {
    std::string pattern, tail;
  } cases[] = {
      {dir + "f" + std::string(12, '*') + ".txt", "Added file 1: \"f.txt\" (9/1 bytes)\n"},
      {dir + "f" + std::string(13, '*') + ".txt", "AddFile failed on line 1 (file not found)\n"},
      {dir + "n*", "Added file 1: \"" + std::string(13, 'n') + ".txt\" (10/2 bytes)\n"},
      {dir + "o*", "AddFile failed on line 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern.size());
    File("s.qsc", "AddFile " + c.pattern + "\n");
    const RunResult r = Run({"s.qsc"});
    EXPECT_NE(r.out.find("Processing QUIBscript\n---------------------\n" + c.tail),
              std::string::npos)
        << r.out;
  }
}

TEST_F(BothMakersTest, AFileThatYieldsLessThanItsSizeIsRefused) {
  // The kernel gives its files under /sys a size of 4096 and far fewer
  // bytes; a maker that took the size on trust would package garbage.
  const std::string sys_file = "/sys/devices/system/cpu/online";
  ASSERT_EQ(fs::file_size(sys_file), 4096u);
  ASSERT_LT(quib_test::ReadFile(sys_file).size(), 4096u);
  WriteFile(linux_dir_ + "/s.qsc", "AddFile \\sys\\devices\\system\\cpu\\online\n");
  WriteFile(windows_dir_ + "/s.qsc", "AddFile Z:\\sys\\devices\\system\\cpu\\online\n");
  const RunResult on_linux = quib_test::RunIn(linux_dir_, LinuxMakerArgs({"s.qsc"}));
  const RunResult on_windows = quib_test::RunIn(windows_dir_, WindowsMakerArgs({"s.qsc"}));
  for (const RunResult* r : {&on_linux, &on_windows}) {
    EXPECT_EQ(r->exit_code, 1);
    EXPECT_NE(r->out.find("\"\nAddFile failed on line 1\nAborting QUIB creation process\n"),
              std::string::npos)
        << r->out;
    EXPECT_NE(r->out.find("AddFile: could not read \""), std::string::npos) << r->out;
  }
  EXPECT_FALSE(fs::exists(linux_dir_ + "/quib.exe"));
}

}  // namespace
