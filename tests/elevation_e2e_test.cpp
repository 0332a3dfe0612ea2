// The installer asks for administrator rights when its install directory
// needs them, and only then: it starts its own file again elevated, passes
// its arguments on, waits for that run and ends with its exit code. Under
// Wine every process already has every right and the elevation prompt never
// shows: the relaunch simply runs. The install directory that refuses is an
// immutable directory (tests/immutable_dir.sh, a fixture of the test
// command), in which no Wine process may create anything, the elevated run
// included; files that a package places outside it show the elevated run's
// own outcome. The prompt itself, and a user who declines it, cannot be
// tried here (docs/windows.md).
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "format/quib_format.h"
#include "stub/exit_codes.h"
#include "stub/resources/resource.h"
#include "tests/package_reader.h"
#include "tests/stub_dialog_driver.h"
#include "tests/stub_dialog_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Box;
using quib_test::InstallerProcess;
using quib_test::PackageSpec;
using quib_test::ReadFile;
using quib_test::ReasonText;

// The lines of a log, each with its line break.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The message boxes that `process` shows now: its visible windows other
// than the install dialog.
std::vector<HWND> BoxesShown(const InstallerProcess& process) {
  std::vector<HWND> boxes;
  for (HWND w : process.VisibleWindows()) {
    if (GetDlgItem(w, IDC_DIRECTORY) == nullptr) boxes.push_back(w);
  }
  return boxes;
}

// How often `text` holds `part`.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ElevationTest : public quib_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    denied_ = "Z:" + std::string(QUIB_IMMUTABLE_DIR);
    for (char& c : denied_) {
      if (c == '/') c = '\\';
    }
    const std::string probe = denied_ + "\\probe";
    if (CreateDirectoryA(probe.c_str(), nullptr)) {
      RemoveDirectoryA(probe.c_str());
      GTEST_SKIP() << denied_ << " takes new files: the test command runs as root to make it "
                   << "immutable";
    }
    log_ = dir_ + "\\install.log";
  }

  // Writes the QUIBfile of `spec` and returns its path.
  std::string Write(const PackageSpec& spec) {
    exe_ = "setup" + std::to_string(++serial_) + ".exe";
    const std::string setup = dir_ + "\\" + exe_;
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    return setup;
  }

  // The runs of the QUIBfile written last that `pid` started.
  std::vector<DWORD> RunsStartedBy(DWORD pid) const { return quib_test::ChildProcesses(pid, exe_); }

  // A package of two small files whose default directory, in the scratch
  // directory, may be written.
  PackageSpec Small(int silent = 0) {
    PackageSpec spec;
    spec.name = "Elevation";
    spec.default_dir = inst_;
    spec.silent = silent;
    spec.files = {{"a.txt", "first"}, {"sub\\b.txt", "second"}};
    return spec;
  }

  // Waits up to 30 s for the one run of the QUIBfile written last that
  // `installer` starts, and takes it into `elevated`; false when none came.
  bool WaitForElevatedRun(const InstallerProcess& installer, InstallerProcess* elevated) const {
    for (int i = 0; i < 3000 && !installer.Ended(); ++i) {
      const std::vector<DWORD> children = RunsStartedBy(installer.pid());
      if (!children.empty()) {
        EXPECT_EQ(children.size(), 1u);
        return elevated->Attach(children[0]);
      }
      Sleep(10);
    }
    ADD_FAILURE() << "no elevated run started";
    return false;
  }

  // The directory that refuses every new file, the log of the runs, and the
  // file name of the QUIBfile written last.
  std::string denied_, log_, exe_;
};

TEST_F(ElevationTest, QuietAsksNothingAndLogsThatTheDirectoryNeedsAdministratorRights) {
  const std::string setup = Write(Small());
  // The directory itself, and one below it that cannot be made.
  for (const std::string& dir : {denied_, denied_ + "\\Harbek\\Plugins"}) {
    boxes_.clear();
    EXPECT_EQ(quib_test::RunAnswering(
                  "\"" + setup + "\" /quiet \"/dir=" + dir + "\" \"/log=" + log_ + "\"", "",
                  NoBoxExpected, &boxes_),
              (int)kExitFailed)
        << dir;
    EXPECT_EQ(
        ReadFile(log_),
        Lines({"QUIB installer log", "Package: Elevation", "Install directory: " + dir + "\\",
               "Needs administrator rights: " + dir + "\\: " + ReasonText(ERROR_ACCESS_DENIED),
               "Outcome: failed, a file could not be placed, exit code 1603"}))
        << dir;
  }
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "<missing>");
}

// The elevated run gets /dir=, /passive and /log=: without /dir= it would
// install into the package's default directory, which takes files, without
// /passive it would wait in its dialog, without /log= it would log nothing.
// It places nothing either, and its 1603 comes back; it starts no run of
// its own.
TEST_F(ElevationTest, PassiveStartsOneElevatedRunWithItsArgumentsAndEndsWithItsExitCode) {
  const std::string target = denied_ + "\\Harbek";
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + Write(Small()) + "\" /passive \"/dir=" + target +
                              "\" \"/log=" + log_ + "\""));
  InstallerProcess elevated;
  ASSERT_TRUE(WaitForElevatedRun(installer, &elevated));
  std::set<DWORD> started_by_elevated;
  while (!elevated.Ended()) {
    for (DWORD pid : RunsStartedBy(elevated.pid())) started_by_elevated.insert(pid);
    for (HWND w : elevated.VisibleWindows()) {
      if (GetDlgItem(w, IDC_DIRECTORY) == nullptr && IsWindowVisible(w)) {
        ADD_FAILURE() << "the elevated run asks: " << quib_test::DescribeBox(w).text;
      }
    }
    Sleep(5);
  }
  EXPECT_EQ(elevated.WaitForExit(), (int)kExitFailed);
  EXPECT_EQ(installer.WaitForExit(), (int)kExitFailed);
  EXPECT_TRUE(started_by_elevated.empty());
  const std::string dir = target + "\\";
  EXPECT_EQ(ReadFile(log_),
            Lines({"QUIB installer log", "Package: Elevation", "Install directory: " + dir,
                   "Needs administrator rights: " + dir + ": " + ReasonText(ERROR_ACCESS_DENIED),
                   // The elevated run, in the same log.
                   "Package: Elevation", "Install directory: " + dir,
                   "Failed: " + dir + "a.txt: " + ReasonText(ERROR_PATH_NOT_FOUND),
                   "Outcome: failed, a file could not be placed, exit code 1603"}));
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "<missing>");
}

// The whole package is checked before the directory is tried: a damaged
// download ends with 1620 and never asks for administrator rights, nor
// makes the directory, nor starts anything.
TEST_F(ElevationTest, ADamagedPackageNeverAsksForElevation) {
  PackageSpec spec = Small();
  spec.commands = "|\"" + quib_test::ProgramDir() + "record_args.exe\" damaged";
  std::string package = quib_test::MakePackage(spec, dir_);
  const size_t stream = quib_test::ReadPackageLayout(package).records[1].data;
  package[stream + 2] = (char)~package[stream + 2];
  exe_ = "damaged.exe";
  quib_test::WriteFile(dir_ + "\\" + exe_, package);
  const std::string target = denied_ + "\\Harbek";
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + dir_ + "\\" + exe_ + "\" /passive \"/dir=" + target +
                              "\" \"/log=" + log_ + "\""));
  std::set<DWORD> started;
  while (!installer.Ended()) {
    for (DWORD pid : RunsStartedBy(installer.pid())) started.insert(pid);
    Sleep(5);
  }
  EXPECT_EQ(installer.WaitForExit(), (int)kExitDamaged);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(
      ReadFile(log_),
      Lines({"QUIB installer log", "Package: Elevation", "Install directory: " + target + "\\",
             "Error: sub\\b.txt: " + ReasonText(ERROR_INVALID_DATA),
             "Not started: \"" + quib_test::ProgramDir() + "record_args.exe\" damaged",
             "Outcome: the package is damaged, exit code 1620"}));
  EXPECT_FALSE(quib_test::ReadRecord(records_, "damaged", 500).found);
}

TEST_F(ElevationTest, AWritableDirectoryInstallsWithoutElevation) {
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + Write(Small()) + "\" /passive \"/log=" + log_ + "\""));
  std::set<DWORD> started;
  while (!installer.Ended()) {
    for (DWORD pid : RunsStartedBy(installer.pid())) started.insert(pid);
    Sleep(5);
  }
  EXPECT_EQ(installer.WaitForExit(), (int)kExitInstalled);
  EXPECT_TRUE(started.empty());
  const std::string log = ReadFile(log_);
  EXPECT_EQ(Count(log, "Package: "), 1) << log;
  EXPECT_EQ(Count(log, "administrator"), 0) << log;
  EXPECT_EQ(ReadFile(inst_ + "\\sub\\b.txt"), "second");
}

// From the dialog: the status line says that the installer waits for
// approval, the dialog goes once the elevated run has started, and that
// run shows its progress, installs and ends with the dialog's closing box,
// which the first run, hidden, does not show again. Its files lie outside
// the install directory, so that it can place them: its 0 comes back.
TEST_F(ElevationTest, FromTheDialogTheElevatedRunInstallsAndItsExitCodeComesBack) {
  const std::string placed = dir_ + "\\placed";
  PackageSpec spec = Small();
  spec.files.clear();
  // Enough to watch the elevated run at work.
  for (int i = 0; i < 16; ++i) {
    spec.files.push_back(
        {placed + "\\big" + std::to_string(i) + ".bin", quib_test::NoiseBytes(1 << 20, i)});
  }
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + Write(spec) + "\" \"/log=" + log_ + "\""));
  const HWND dialog = installer.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string target = denied_ + "\\Harbek";
  quib_test::SetItemText(dialog, IDC_DIRECTORY, target);
  quib_test::Press(dialog, IDOK);
  InstallerProcess elevated;
  ASSERT_TRUE(WaitForElevatedRun(installer, &elevated));
  // Both runs are busy while this watches, and neither answers messages:
  // what it reads, Windows keeps for them.
  bool saw_progress = false, saw_dialog_gone = false;
  std::string status;  // what the first dialog says while it waits
  while (!elevated.Ended() && BoxesShown(elevated).empty()) {
    for (HWND w : elevated.VisibleWindows()) {
      if (quib_test::ItemVisible(w, IDC_PROGRESS)) saw_progress = true;
    }
    if (!IsWindowVisible(dialog)) saw_dialog_gone = true;
    char text[128] = "";
    if (status.empty() && GetWindowTextA(GetDlgItem(dialog, IDC_STATUS), text, sizeof(text)) > 0) {
      status = text;
    }
    Sleep(5);
  }
  EXPECT_TRUE(saw_progress);
  EXPECT_TRUE(saw_dialog_gone);
  EXPECT_EQ(status, "Waiting for administrator approval...");
  EXPECT_TRUE(installer.VisibleWindows().empty());
  quib_test::AnswerInstalled(elevated, "Elevation",
                             quib_test::InstalledText("Elevation", target + "\\"));
  EXPECT_EQ(elevated.WaitForExit(), (int)kExitInstalled);
  EXPECT_EQ(installer.WaitForExit(), (int)kExitInstalled);
  EXPECT_EQ(ReadFile(placed + "\\big15.bin"), quib_test::NoiseBytes(1 << 20, 15));
  const std::string log = ReadFile(log_);
  // Both runs, in the same directory.
  EXPECT_EQ(Count(log, "Package: Elevation\r\nInstall directory: " + target + "\\\r\n"), 2) << log;
  EXPECT_EQ(Count(log, "Needs administrator rights: " + target + "\\: "), 1) << log;
  EXPECT_EQ(Count(log, "Outcome: "), 1) << log;
  // The directory that no run may write into cannot take the uninstaller
  // either: the install stands without it, and the log says why.
  EXPECT_NE(log.find("Placed: " + placed + "\\big15.bin\r\nError: " + target +
                     "\\Uninstall Elevation.exe: " + ReasonText(ERROR_PATH_NOT_FOUND) +
                     "\r\nOutcome: installed, exit code 0\r\n"),
            std::string::npos)
      << log;
}

// The elevated run of the dialog goes on as the dialog, whose user waits
// for it: it asks about a file that it cannot place, and its closing box
// names the command that it could not start with the log's line. The first
// run shows neither. Under /passive the elevated run asks nothing and tells
// nothing; the log has the command's line, and 0 comes back from both.
TEST_F(ElevationTest, TheDialogsElevatedRunAsksAndTellsItsUserOnceAndPassiveNobody) {
  const std::string target = denied_ + "\\Harbek";
  const std::string outside = dir_ + "\\placed\\a.txt";
  for (const bool passive : {false, true}) {
    SCOPED_TRACE(passive ? "/passive" : "the dialog");
    PackageSpec spec = Small();
    spec.files = {{outside, "outside"}};
    // A file in the install directory, which even the elevated run cannot
    // make: asked about from the dialog, the end of a /passive run.
    if (!passive) spec.files.push_back({"b.txt", "inside"});
    spec.commands = "|nosuchtool.exe /register";
    InstallerProcess installer;
    ASSERT_TRUE(installer.Start("\"" + Write(spec) + "\"" + (passive ? " /passive" : "") +
                                " \"/dir=" + target + "\" \"/log=" + log_ + "\""));
    if (!passive) {
      const HWND dialog = installer.WaitForDialog();
      ASSERT_NE(dialog, nullptr);
      quib_test::Press(dialog, IDOK);
    }
    InstallerProcess elevated;
    ASSERT_TRUE(WaitForElevatedRun(installer, &elevated));
    if (!passive) {
      const Box question = elevated.WaitForBox();
      ASSERT_NE(question.window, nullptr);
      EXPECT_EQ(question.caption, "Error Installing");
      EXPECT_EQ(question.text,
                quib_test::CannotWriteText(target + "\\b.txt", ERROR_PATH_NOT_FOUND));
      EXPECT_TRUE(BoxesShown(installer).empty());
      elevated.Answer(question, IDIGNORE);
      // The box waits for its answer, and the run with it: the log is
      // complete up to the outcome.
      const Box box = elevated.WaitForBox();
      ASSERT_NE(box.window, nullptr);
      const std::string log = ReadFile(log_);
      const size_t at = log.find("Not started: nosuchtool.exe /register: ");
      ASSERT_NE(at, std::string::npos) << log;
      const std::string line = log.substr(at, log.find("\r\n", at) - at);
      EXPECT_TRUE(installer.VisibleWindows().empty());
      quib_test::AnswerInstalled(elevated, "Elevation",
                                 quib_test::InstalledText("Elevation", target + "\\", {line}),
                                 true);
    }
    // Nothing more, from either run; a box that comes anyway ends the runs.
    for (InstallerProcess* run : {&elevated, &installer}) {
      std::vector<HWND> shown;
      while (!run->Ended() && shown.empty()) {
        shown = BoxesShown(*run);
        Sleep(5);
      }
      ASSERT_TRUE(shown.empty()) << (run == &elevated ? "the elevated run" : "the first run")
                                 << " shows: " << quib_test::DescribeBox(shown[0]).text;
      EXPECT_EQ(run->WaitForExit(), (int)kExitInstalled);
    }
    EXPECT_EQ(ReadFile(outside), "outside");
    const std::string log = ReadFile(log_);
    EXPECT_EQ(Count(log, "Not started: nosuchtool.exe /register: "), 1) << log;
    EXPECT_EQ(Count(log, "Skipped: " + target + "\\b.txt: "), passive ? 0 : 1) << log;
    EXPECT_NE(log.find("Outcome: installed, exit code 0\r\n"), std::string::npos) << log;
  }
}

// When the elevated run cannot start (a user who declines the prompt is
// one case; here the QUIBfile has gone from where it was started), the
// dialog comes back to its inputs with the reason, and another directory
// installs.
TEST_F(ElevationTest, ADialogWhoseElevatedRunCannotStartComesBackToItsInputs) {
  const std::string setup = Write(Small());
  ASSERT_TRUE(installer_.Start("\"" + setup + "\" \"/log=" + log_ + "\""));
  const HWND dialog = installer_.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(MoveFileA(setup.c_str(), (setup + ".moved").c_str()));
  quib_test::SetItemText(dialog, IDC_DIRECTORY, denied_);
  quib_test::Press(dialog, IDOK);
  const Box box = installer_.WaitForBox();
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text,
            "Administrator rights are needed to install into this directory. Choose another one.");
  EXPECT_EQ(box.caption, "Elevation");
  EXPECT_TRUE(quib_test::ShowsIcon(box.window));
  installer_.Answer(box, IDOK);
  quib_test::WaitUntilIdle(dialog);
  ExpectEditing(dialog, "after the refused elevation");
  EXPECT_TRUE(IsWindowVisible(dialog));
  quib_test::SetItemText(dialog, IDC_DIRECTORY, inst_);
  quib_test::Press(dialog, IDOK);
  quib_test::AnswerInstalled(installer_, "Elevation",
                             quib_test::InstalledText("Elevation", inst_ + "\\"));
  EXPECT_EQ(installer_.WaitForExit(), (int)kExitInstalled);
  EXPECT_EQ(ReadFile(inst_ + "\\sub\\b.txt"), "second");
  const std::string log = ReadFile(log_);
  EXPECT_NE(
      log.find("Needs administrator rights: " + denied_ + "\\: " + ReasonText(ERROR_ACCESS_DENIED) +
               "\r\nInstall directory: " + inst_ + "\\\r\n"),
      std::string::npos)
      << log;
}

// A Silent package started without switches stays silent in its elevated
// run, which asks about each file it cannot place, as such a package always
// has; what it ends with comes back.
TEST_F(ElevationTest, ASilentPackageStaysSilentInItsElevatedRun) {
  PackageSpec spec = Small(1);
  spec.default_dir = denied_;
  const std::string setup = Write(spec);
  const struct {
    int answer;
    unsigned exit_code;
  } cases[] = {{IDIGNORE, kExitInstalled}, {IDABORT, kExitFailed}};
  for (const auto& c : cases) {
    InstallerProcess installer;
    ASSERT_TRUE(installer.Start("\"" + setup + "\" \"/log=" + log_ + "\""));
    InstallerProcess elevated;
    ASSERT_TRUE(WaitForElevatedRun(installer, &elevated));
    // Each file in turn: a.txt in the directory, sub\b.txt below it.
    const struct {
      std::string target;
      DWORD error;
    } files[] = {{denied_ + "\\a.txt", ERROR_ACCESS_DENIED},
                 {denied_ + "\\sub\\b.txt", ERROR_PATH_NOT_FOUND}};
    for (const auto& file : files) {
      const Box box = elevated.WaitForBox();
      ASSERT_NE(box.window, nullptr);
      EXPECT_EQ(box.caption, "Error Installing");
      EXPECT_EQ(box.text, quib_test::CannotWriteText(file.target, file.error));
      elevated.Answer(box, c.answer);
      if (c.answer == IDABORT) break;
    }
    if (c.answer == IDABORT) {
      const Box box = elevated.WaitForBox();
      ASSERT_NE(box.window, nullptr);
      EXPECT_EQ(box.text, "Installation aborted\n\n(Installation failed)");
      elevated.Answer(box, IDOK);
    }
    EXPECT_TRUE(installer.VisibleWindows().empty());
    EXPECT_EQ(elevated.WaitForExit(), (int)c.exit_code);
    EXPECT_EQ(installer.WaitForExit(), (int)c.exit_code);
  }
}

// The uninstaller asks as the installer does: its question once, then,
// where the install directory needs administrator rights, one elevated run
// that asks no more, removes the package and hands back its exit code;
// under /quiet it asks nothing, removes nothing and ends with 1603. Its
// record names the directory that refuses, as one written by an install
// there would, with the entry's copy to match; the files lie outside.
TEST_F(ElevationTest, TheUninstallerAsksOnceAndGoesOnElevated) {
  const std::string name = "Elevated Removal";
  const std::string placed = dir_ + "\\placed";
  PackageSpec spec = Small();
  spec.name = name;
  spec.files = {{placed + "\\a.txt", "first"}, {placed + "\\sub\\b.txt", "second"}};
  std::vector<Box> boxes;
  ASSERT_EQ(quib_test::RunAnswering(
                "\"" + Write(spec) + "\" /quiet", "", [](const Box&) { return IDCANCEL; }, &boxes),
            (int)kExitInstalled);
  ASSERT_TRUE(boxes.empty());
  const std::string uninstaller = inst_ + "\\Uninstall " + name + ".exe";
  std::string bytes = ReadFile(uninstaller);
  ASSERT_GT(bytes.size(), (size_t)kPackageOffset);
  const std::string target = denied_ + "\\Harbek\\";
  bytes.replace(kPackageOffset + 9, kPathFieldSize, quib_test::PaddedField(target, kPathFieldSize));
  quib_test::WriteFile(uninstaller, bytes);
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QUIB." + name;
  HKEY entry;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &entry),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(entry, "QUIBRecord", 0, REG_BINARY,
                           reinterpret_cast<const BYTE*>(bytes.data()) + kPackageOffset,
                           (DWORD)(bytes.size() - kPackageOffset)),
            ERROR_SUCCESS);
  RegCloseKey(entry);

  EXPECT_EQ(quib_test::RunAnswering(
                "\"" + uninstaller + "\" /quiet \"/log=" + log_ + "\"", "",
                [](const Box&) { return IDCANCEL; }, &boxes),
            (int)kExitFailed);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Count(ReadFile(log_), "Needs administrator rights: " + target + ": " +
                                      ReasonText(ERROR_ACCESS_DENIED) + "\r\n"),
            1)
      << ReadFile(log_);
  EXPECT_EQ(ReadFile(placed + "\\a.txt"), "first");

  exe_ = "Uninstall " + name + ".exe";
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + uninstaller + "\" \"/log=" + log_ + "\""));
  const Box question = installer.WaitForBox();
  ASSERT_NE(question.window, nullptr);
  EXPECT_EQ(question.text, "Remove " + name + " from " + denied_ + "\\Harbek?");
  installer.Answer(question, IDYES);
  InstallerProcess elevated;
  ASSERT_TRUE(WaitForElevatedRun(installer, &elevated));
  bool asked_again = false;
  while (!elevated.Ended()) {
    if (!elevated.VisibleWindows().empty()) asked_again = true;
    Sleep(5);
  }
  EXPECT_FALSE(asked_again);
  EXPECT_EQ(elevated.WaitForExit(), (int)kExitInstalled);
  EXPECT_EQ(installer.WaitForExit(), (int)kExitInstalled);
  EXPECT_EQ(ReadFile(placed + "\\a.txt"), "<missing>");
  EXPECT_EQ(GetFileAttributesA(placed.c_str()), INVALID_FILE_ATTRIBUTES);
  HKEY gone;
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &gone), ERROR_SUCCESS);
  const std::string log = ReadFile(log_);
  EXPECT_EQ(Count(log, "Package: " + name + "\r\n"), 2) << log;
  EXPECT_EQ(Count(log, "Outcome: "), 1) << log;
  EXPECT_NE(log.find("Outcome: removed, exit code 0\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace quib
