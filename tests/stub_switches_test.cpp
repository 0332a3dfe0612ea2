// The installer started as deployment tools start it: its switches, its
// exit codes from real runs, and its log. Each QUIBfile is the stub image
// with a package made by the maker's code, run under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "format/quib_format.h"
#include "stub/exit_codes.h"
#include "stub/resources/resource.h"
#include "tests/package_reader.h"
#include "tests/stub_dialog_driver.h"
#include "tests/stub_install_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Box;
using quib_test::InstallerProcess;
using quib_test::PackageSpec;
using quib_test::ReadFile;

// True when `window`, listed as visible a moment ago, has been hidden or
// destroyed since: the dialog ending, not another window.
bool Gone(HWND window) {
  return !IsWindow(window) || !IsWindowVisible(window);
}

// Builds on InstallTest but starts the written QUIBfile itself, as a user or tool would, not
// through install_runner.exe. The switches thus pass through the stub's own command line handling,
// and the process's exit code is what the stub reports.
class SwitchesTest : public quib_test::InstallTest {
 protected:
  // Writes the QUIBfile of `spec` and returns its path.
  std::string Write(const PackageSpec& spec) {
    // The serial is shared with Install and raised before each use, so a test may write several
    // packages, as the table of exit codes does, without one overwriting another.
    const std::string setup = dir_ + "\\setup" + std::to_string(++serial_) + ".exe";
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    return setup;
  }

  // Runs `setup` with `switches`, expecting no window at all; its exit code.
  int RunQuiet(const std::string& setup, const std::string& switches) {
    boxes_.clear();
    // The path is quoted here, while the switches go in as given, so that a test decides on its
    // own quoting. A box that shows up fails the test in NoBoxExpected and is answered with
    // IDCANCEL, so the run can still go on to its end.
    return quib_test::RunAnswering("\"" + setup + "\" " + switches, "", NoBoxExpected, &boxes_);
  }

  // A package of two small files, with a default directory in the scratch
  // directory.
  PackageSpec Small(int silent = 0) {
    // The order of the files matters to the tests: a.txt becomes record 0 of the package and
    // sub\b.txt record 1, and the tests that damage or hold a file count on a.txt coming first.
    // With inst_ as default directory, a run without /dir= lands in inst_.
    PackageSpec spec;
    spec.name = "Switches";
    spec.default_dir = inst_;
    spec.silent = silent;
    spec.files = {{"a.txt", "first"}, {"sub\\b.txt", "second"}};
    return spec;
  }
};

// One package is installed once per case, each time into a different directory, so that files left
// by an earlier case cannot satisfy a later one. That is why the case with the whole argument
// quoted puts a "2" behind the directory of the case before it.
TEST_F(SwitchesTest, TheDirectorySwitchesTakeTheirDirectoryByTheWindowsRules) {
  const std::string setup = Write(Small());
  const std::string blanks = dir_ + "\\with blanks\\Demo App";
  const struct {
    const char* what;
    std::string switches;
    std::string lands_in;  // without its trailing backslash
  } cases[] = {
      {"lower case", "/quiet /dir=" + dir_ + "\\one", dir_ + "\\one"},
      {"upper case, switches in the other order", "/DIR=" + dir_ + "\\two /QUIET", dir_ + "\\two"},
      {"trailing backslash", "/Quiet /dir=" + dir_ + "\\three\\", dir_ + "\\three"},
      {"slashes", "/quiet /dir=" + dir_ + "/four/", dir_ + "\\four"},
      {"quoted value with blanks", "/quiet /dir=\"" + blanks + "\"", blanks},
      {"whole argument quoted, unknown switches", "/S /foo \"/dir=" + blanks + "2\" -q /quiet",
       blanks + "2"},
      {"no /dir=: the proposal", "/quiet", inst_},
  };
  for (const auto& c : cases) {
    // Both files are read back: a.txt shows that the directory was understood, sub\b.txt that
    // directories below it are made too.
    EXPECT_EQ(RunQuiet(setup, c.switches), (int)kExitInstalled) << c.what;
    EXPECT_EQ(ReadFile(c.lands_in + "\\a.txt"), "first") << c.what;
    EXPECT_EQ(ReadFile(c.lands_in + "\\sub\\b.txt"), "second") << c.what;
  }
}

// The second case gives the stub /DIR="C:\Program Files\Demo\\" followed by /unknown. By the
// Windows rules two backslashes before a quote stand for one backslash, and the quote still closes
// the value, so the field holds one trailing backslash. With a single backslash the quote would be
// taken literally and /unknown would run into the value.
TEST_F(SwitchesTest, WithoutQuietTheDialogProposesTheDirectoryOfTheSwitch) {
  const std::string setup = Write(Small());
  const struct {
    std::string switches;
    std::string field;
  } cases[] = {
      {"/dir=C:\\Apps\\Demo", "C:\\Apps\\Demo"},
      {"/DIR=\"C:\\Program Files\\Demo\\\\\" /unknown", "C:\\Program Files\\Demo\\"},
      {"/S /foo=bar", inst_},  // unknown arguments change nothing
  };
  for (const auto& c : cases) {
    InstallerProcess installer;
    ASSERT_TRUE(installer.Start("\"" + setup + "\" " + c.switches));
    const HWND dialog = installer.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << c.switches;
    EXPECT_EQ(quib_test::ItemText(dialog, IDC_DIRECTORY), c.field) << c.switches;
    // Cancelling keeps the directories on C: mere proposals. The stub then shows a box of its own,
    // which has to be answered before the exit code can be waited for.
    quib_test::Press(dialog, IDCANCEL);
    const Box box = installer.WaitForBox();
    EXPECT_EQ(box.text, "Installation aborted") << c.switches;
    installer.Answer(box, IDOK);
    EXPECT_EQ(installer.WaitForExit(), (int)kExitCancelled) << c.switches;
  }
}

// Every exit code from a run of the stub itself.
TEST_F(SwitchesTest, EachOutcomeHasItsExitCode) {
  PackageSpec no_memory = Small();
  std::string bytes = quib_test::MakePackage(no_memory, dir_);
  // More than a 32-bit process can allocate in one block, for a.txt.
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(bytes);
  // Only the size that the first record claims is changed, to 16 bytes short of 4 GiB; its stored
  // data stays as the maker wrote it. The failure is therefore about memory and not about a
  // damaged stream.
  quib_test::PutU32(&bytes, layout.records[0].sizes + kUncompressedSizeOffset, 0xFFFFFFF0u);
  const std::string no_memory_setup = dir_ + "\\nomemory.exe";
  quib_test::WriteFile(no_memory_setup, bytes);
  std::string broken = quib_test::MakePackage(Small(), dir_);
  const size_t stream = quib_test::ReadPackageLayout(broken).records[1].data;
  // Inverting the bits of a byte gives a different value whatever it was, so the stream is sure to
  // be changed. Record 1 is sub\b.txt, which leaves a.txt in front of it intact.
  broken[stream + 2] = (char)~broken[stream + 2];
  const std::string broken_setup = dir_ + "\\broken.exe";
  quib_test::WriteFile(broken_setup, broken);
  const std::string bare = dir_ + "\\bare.exe";
  // Cutting at kPackageOffset leaves the stub image alone. The byte inverted above lies behind the
  // cut, so it plays no part here.
  quib_test::WriteFile(bare, broken.substr(0, kPackageOffset));

  const std::string held = inst_ + "\\a.txt";
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  // The held file lies in the default directory, so just the case that runs with /quiet alone
  // meets it. The other cases name a directory of their own and fail, or succeed, for their own
  // reason.
  const intptr_t token = quib_test::MakeUnopenable(held);
  const struct {
    const char* what;
    std::string setup, switches;
    unsigned exit_code;
  } cases[] = {
      {"installed", Write(Small()), "/quiet /dir=" + dir_ + "\\ok", kExitInstalled},
      {"a file that cannot be placed", Write(Small()), "/quiet", kExitFailed},
      {"a directory without a drive letter", Write(Small()), "/quiet /dir=relative\\dir",
       kExitFailed},
      {"no package behind the stub", bare, "/quiet", kExitDamaged},
      {"a damaged stream", broken_setup, "/quiet /dir=" + dir_ + "\\broken", kExitDamaged},
      {"no memory", no_memory_setup, "/quiet /dir=" + dir_ + "\\nomemory", kExitNoMemory},
  };
  // The packages are written while the table is built, before the first run. A wrong exit code
  // does not stop the loop, so one run of the test reports on the remaining cases too.
  for (const auto& c : cases) {
    EXPECT_EQ(RunQuiet(c.setup, c.switches), (int)c.exit_code) << c.what;
  }
  quib_test::Release(token, held);
  EXPECT_EQ(ReadFile(dir_ + "\\ok\\sub\\b.txt"), "second");
  EXPECT_EQ(ReadFile(inst_ + "\\sub\\b.txt"), "<missing>");  // ended at a.txt
  EXPECT_EQ(GetFileAttributesA((dir_ + "\\relative").c_str()), INVALID_FILE_ATTRIBUTES);
  // Damage in the second file places not even the first, nor its directory.
  EXPECT_EQ(GetFileAttributesA((dir_ + "\\broken").c_str()), INVALID_FILE_ATTRIBUTES);
  // The oversized claim belongs to a.txt itself, so no part of it may have been left behind.
  EXPECT_EQ(ReadFile(dir_ + "\\nomemory\\a.txt"), "<missing>");
}

TEST_F(SwitchesTest, PassiveShowsProgressAndNeedsNoAnswer) {
  PackageSpec spec = Small();
  // Enough to watch: the dialog stays while these are placed.
  for (int i = 0; i < 24; ++i) {
    // 24 files of 1 MiB each make 24 MiB to place, and the index as second argument gives each
    // file its own bytes.
    spec.files.push_back({"big" + std::to_string(i) + ".bin", quib_test::NoiseBytes(1 << 20, i)});
  }
  spec.commands = "|\"" + quib_test::ProgramDir() + "record_args.exe\" passive $INSTDIR";
  // RunAnswering is no use here: it would take the dialog for a box and press a button in it.
  // InstallerProcess lets the test just watch, so a run that waited for an answer would not end.
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + Write(spec) + "\" /PASSIVE"));
  bool saw_dialog = false, saw_progress = false;
  while (!installer.Ended()) {
    for (HWND w : installer.VisibleWindows()) {
      // The installer's dialog is told from other windows by its directory field. The lookup also
      // fails for a window destroyed since it was listed, so Gone has to be asked before the
      // window is reported as a foreign one.
      if (GetDlgItem(w, IDC_DIRECTORY) == nullptr) {
        if (Gone(w)) continue;
        ADD_FAILURE() << "a window other than the dialog: " << quib_test::DescribeBox(w).text;
        continue;
      }
      saw_dialog = true;
      // The flag stays set once a poll has seen the bar, since the bar need not be visible in
      // every poll, such as those at the start or the end.
      if (quib_test::ItemVisible(w, IDC_PROGRESS)) saw_progress = true;
    }
    Sleep(5);
  }
  EXPECT_EQ(installer.WaitForExit(), (int)kExitInstalled);
  EXPECT_TRUE(saw_dialog);
  EXPECT_TRUE(saw_progress);
  // big23.bin is the last file of the package, so its full contents show that the run got to the
  // end and did not just exit with the right code.
  EXPECT_EQ(ReadFile(inst_ + "\\big23.bin"), quib_test::NoiseBytes(1 << 20, 23));
  // The command is a process of its own and may finish after the installer, so its record is
  // waited for, up to 20 s.
  EXPECT_TRUE(quib_test::ReadRecord(records_, "passive", 20000).found);
}

// Neither /quiet nor /passive asks anything when a file cannot be placed,
// and neither shows a message box; a Silent package without switches still
// asks, as it always has.
TEST_F(SwitchesTest, UnattendedRunsEndAtAFileThatCannotBePlaced) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  // The second file is held, not the first, so each run is already placing files when it meets the
  // obstacle.
  const std::string held = inst_ + "\\sub\\b.txt";
  ASSERT_TRUE(CreateDirectoryA((inst_ + "\\sub").c_str(), nullptr));
  const intptr_t token = quib_test::MakeUnopenable(held);
  PackageSpec spec = Small();
  spec.commands = "|\"" + quib_test::ProgramDir() + "record_args.exe\" unattended $INSTDIR";
  const std::string setup = Write(spec);
  for (const char* switches : {"/quiet", "/passive"}) {
    InstallerProcess installer;
    ASSERT_TRUE(installer.Start("\"" + setup + "\" " + switches));
    while (!installer.Ended()) {
      for (HWND w : installer.VisibleWindows()) {
        // Under /passive the dialog with the directory field is expected, and a window that is
        // going away is let pass. Under /quiet any window listed as visible is an error, the
        // dialog included.
        if ((GetDlgItem(w, IDC_DIRECTORY) == nullptr && !Gone(w)) ||
            std::string(switches) == "/quiet") {
          ADD_FAILURE() << switches << ": a window \"" << quib_test::DescribeBox(w).text << "\"";
          // Pressing Abort lets a run that does ask something come to its end; otherwise this loop
          // would wait for it without limit.
          PostMessageA(w, WM_COMMAND, IDABORT, 0);
        }
      }
      Sleep(5);
    }
    EXPECT_EQ(installer.WaitForExit(), (int)kExitFailed) << switches;
  }
  // Silent, without switches: the question, as before.
  PackageSpec silent = Small(1);
  // The first box is the question about the file and has an Abort button; the one that follows has
  // none and gets OK. The loop above does not touch boxes_, so the two counted below come from
  // this run alone.
  EXPECT_EQ(quib_test::RunAnswering(
                "\"" + Write(silent) + "\"", "",
                [](const Box& b) { return b.has_abort ? IDABORT : IDOK; }, &boxes_),
            (int)kExitFailed);
  // The file has to be let go before its contents are read below. The package holds "second" for
  // it, so "locked" shows that no run replaced it.
  quib_test::Release(token, held);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].caption, "Error Installing");
  EXPECT_EQ(ReadFile(held), "locked");
  // The recorder is a command of the package run with /quiet and /passive, not of the Silent one.
  // Half a second is allowed for a record that should not come.
  EXPECT_FALSE(quib_test::ReadRecord(records_, "unattended", 500).found);
}

TEST_F(SwitchesTest, TheLogNamesEveryFileEachCommandAndTheOutcome) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  const std::string held = inst_ + "\\a.txt";
  const intptr_t token = quib_test::MakeUnopenable(held);
  PackageSpec spec = Small(1);
  const std::string recorder = quib_test::ProgramDir() + "record_args.exe";
  // Each command is introduced by a "|". The first starts and has $WINDIR to expand, the second
  // names a program that does not exist, so one run yields both kinds of log line.
  spec.commands = "|\"" + recorder + "\" logged $WINDIR|missing.exe now";
  const std::string log = dir_ + "\\install log.txt";
  // The quotes enclose the whole /log= argument because the log's name has a blank in it. Ignore
  // skips the held file and the run goes on, which still counts as installed with exit code 0.
  const int rc = quib_test::RunAnswering(
      "\"" + Write(spec) + "\" \"/log=" + log + "\"", "",
      [](const Box& b) { return b.has_ignore ? IDIGNORE : IDCANCEL; }, &boxes_);
  quib_test::Release(token, held);
  EXPECT_EQ(rc, (int)kExitInstalled);
  ASSERT_EQ(boxes_.size(), 1u);
  // The file held open cannot be replaced: the move over it is refused.
  EXPECT_EQ(boxes_[0].text, quib_test::CannotWriteText(held, ERROR_ACCESS_DENIED));
  EXPECT_TRUE(quib_test::ReadRecord(records_, "logged", 20000).found);
  char windir[MAX_PATH] = "";
  GetWindowsDirectoryA(windir, sizeof(windir));
  const std::vector<std::string> lines = {
      "QUIB installer log",
      "Package: Switches",
      "Install directory: " + inst_ + "\\",
      "Skipped: " + held + ": " + quib_test::ReasonText(ERROR_ACCESS_DENIED),
      "Placed: " + inst_ + "\\sub\\b.txt",
      "Uninstaller: " + inst_ + "\\Uninstall Switches.exe",
      "Started: \"" + recorder + "\" logged " + windir,
      "Not started: missing.exe now: " + quib_test::ReasonText(ERROR_FILE_NOT_FOUND),
      "Outcome: installed, exit code 0",
  };
  std::string want;
  // The log is compared as a whole, with CR LF after each line, so a changed order or an extra
  // line fails as well as a missing one.
  for (const std::string& line : lines) want += line + "\r\n";
  EXPECT_EQ(ReadFile(log), want);
}

// A run that ends before its commands logs why, naming the file, and then
// each command as not started, before the outcome.
TEST_F(SwitchesTest, TheLogOfARunThatEndsEarlyTellsEachCommandNotStarted) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((inst_ + "\\sub").c_str(), nullptr));
  const std::string held = inst_ + "\\sub\\b.txt";
  PackageSpec spec = Small(1);
  spec.files.push_back({"c.txt", "third"});
  const std::string recorder = quib_test::ProgramDir() + "record_args.exe";
  spec.commands = "|\"" + recorder + "\" early|missing.exe now";
  const std::string good = quib_test::MakePackage(spec, dir_);
  const size_t b_record = quib_test::ReadPackageLayout(good).records[1].sizes;
  std::string damaged = good, no_memory = good;
  // Two sizes of 4 bytes each stand before the stream, so b_record + 10 is the third byte of the
  // data and b_record + 4, patched below, is the uncompressed size.
  damaged[b_record + 8 + 2] = (char)~damaged[b_record + 8 + 2];
  quib_test::PutU32(&no_memory, b_record + 4, 0xFFFFFFF0u);
  const std::string start =
      "QUIB installer log\r\nPackage: Switches\r\nInstall directory: " + inst_ + "\\\r\n";
  const std::string not_started =
      "Not started: \"" + recorder + "\" early\r\nNot started: missing.exe now\r\n";
  // Just the runs that cannot place a file log a.txt as placed. Damage or lack of memory at the
  // second file is met before the first is placed, so those cases expect an Error line with no
  // Placed line ahead of it.
  const std::string failed = "Placed: " + inst_ + "\\a.txt\r\nFailed: " + held + ": " +
                             quib_test::ReasonText(ERROR_ACCESS_DENIED) + "\r\n";
  const struct {
    const char* what;
    const std::string& package;
    const char* switches;
    unsigned exit_code;
    std::string lines;  // between the install directory and the outcome
    const char* outcome;
  } cases[] = {
      {"Abort", good, "", kExitFailed, failed + not_started,
       "failed, a file could not be placed, exit code 1603"},
      {"a file that cannot be placed, unattended", good, "/quiet", kExitFailed,
       failed + not_started, "failed, a file could not be placed, exit code 1603"},
      {"a damaged stream", damaged, "/quiet", kExitDamaged,
       "Error: sub\\b.txt: " + quib_test::ReasonText(ERROR_INVALID_DATA) + "\r\n" + not_started,
       "the package is damaged, exit code 1620"},
      {"no memory", no_memory, "/quiet", kExitNoMemory,
       "Error: sub\\b.txt: " + quib_test::ReasonText(ERROR_NOT_ENOUGH_MEMORY) + "\r\n" +
           not_started,
       "out of memory, exit code 8"},
  };
  const intptr_t token = quib_test::MakeUnopenable(held);
  for (const auto& c : cases) {
    DeleteFileA((inst_ + "\\a.txt").c_str());
    // Both names are used again for each case and the log is not deleted in between, so the exact
    // comparison below also requires a run to replace an older log and not add to it.
    const std::string setup = dir_ + "\\early.exe", log = dir_ + "\\early.log";
    quib_test::WriteFile(setup, c.package);
    const int rc = quib_test::RunAnswering(
        "\"" + setup + "\" " + c.switches + " \"/log=" + log + "\"", "",
        [](const Box& b) { return b.has_abort ? IDABORT : IDOK; }, &boxes_);
    EXPECT_EQ(rc, (int)c.exit_code) << c.what;
    EXPECT_EQ(ReadFile(log), start + c.lines + "Outcome: " + c.outcome + "\r\n") << c.what;
    // c.txt comes after the file that ends the run, so it must not have been placed, whichever way
    // the run ended.
    EXPECT_EQ(ReadFile(inst_ + "\\c.txt"), "<missing>") << c.what;
  }
  quib_test::Release(token, held);
  EXPECT_FALSE(quib_test::ReadRecord(records_, "early", 500).found);
}

TEST_F(SwitchesTest, ALogThatCannotBeWrittenDoesNotStopTheInstall) {
  const std::string setup = Write(Small());
  EXPECT_EQ(RunQuiet(setup, "/quiet /log=" + dir_ + "\\no such dir\\x.log"), (int)kExitInstalled);
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "first");
}

TEST_F(SwitchesTest, TheLogOfADamagedPackageSaysSo) {
  const std::string bare = dir_ + "\\bare.exe";
  // The stub is followed by the first 20 bytes of a package only. The name and the install
  // directory are not known then, which is why the expected log goes from its title straight to
  // the outcome.
  quib_test::WriteFile(bare, quib_test::MakePackage(Small(), dir_).substr(0, kPackageOffset + 20));
  const std::string log = dir_ + "\\damaged.log";
  EXPECT_EQ(RunQuiet(bare, "/quiet /log=" + log), (int)kExitDamaged);
  EXPECT_EQ(ReadFile(log),
            "QUIB installer log\r\nOutcome: the package is damaged, exit code 1620\r\n");
}

TEST_F(SwitchesTest, HelpListsTheSwitchesAndTheExitCodesAndInstallsNothing) {
  const std::string setup = Write(Small(1));
  const int rc = quib_test::RunAnswering(
      "\"" + setup + "\" /?", "", [](const Box&) { return IDOK; }, &boxes_);
  EXPECT_EQ(rc, (int)kExitInstalled);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "QUIB Installer");
  // The line breaks and tabs tie most of the words to the start of a line: "\n8\t" matches the
  // entry of exit code 8 but not an 8 inside another number or a sentence.
  for (const char* word : {"/quiet\n\t", "\n/passive\n\t", "\n/dir=PATH\n\t", "\n/log=FILE\n\t",
                           "\n/?\n\t", "\n0\t", "\n1602\t", "\n1603\t", "\n1620\t", "\n8\t"}) {
    EXPECT_NE(boxes_[0].text.find(word), std::string::npos) << word << " in " << boxes_[0].text;
  }
  // With /quiet even the help must not show a box, as RunQuiet checks. The install directory is
  // looked for after both runs, so it covers the two of them.
  EXPECT_EQ(RunQuiet(setup, "/quiet /?"), (int)kExitInstalled);
  EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quib
