// Whole runs of QUIBfiles through the install dialog, operated with window
// messages as a user would operate it: the stub image with a package from
// the maker's code, started as a process of its own.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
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
using quib_test::DialogTest;
using quib_test::ItemEnabled;
using quib_test::ItemText;
using quib_test::ItemVisible;
using quib_test::kInputs;
using quib_test::PackageSpec;
using quib_test::Press;
using quib_test::ReadFile;
using quib_test::ReadRecord;
using quib_test::Record;
using quib_test::ShowsIcon;

// Compared whole with the box's text in RefusedFieldsLeaveEveryControlEnabled, so a change of
// wording in the stub has to be made here too.
const char kRefusal[] = "Install path must begin with a drive letter, such as X:";

// Compares only the last end.size() characters. The size check comes first because the subtraction
// is unsigned: with a text shorter than `end` it would wrap round to a huge position, and compare
// would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Runs a Silent package up to the question about held.txt, looks at which windows are visible,
// then frees the file and answers Retry so that the same run finishes normally.
TEST_F(DialogTest, SilentPackageInstallsWithoutAWindow) {
  // A file held open keeps the install at its abort, retry or ignore
  // question, the one moment the stub's windows can be seen.
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  const std::string held = inst_ + "\\held.txt";
  // Has to come before Run, so that the installer finds the file already blocked. The token goes
  // back to Release together with the same path.
  const intptr_t token = quib_test::MakeUnopenable(held);
  PackageSpec spec;
  spec.silent = 1;
  spec.default_dir = inst_;
  // The order matters: a.txt is placed before the question about held.txt comes up. The contents
  // are 5 and 11 bytes long, the sizes looked for in the command's record below.
  spec.files = {{"a.txt", "first"}, {"held.txt", "second file"}};
  spec.commands = RecordCommand("silent");
  Run(spec);
  const Box box = installer_.WaitForBox();
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.caption, "Error Installing");
  EXPECT_NE(box.text.find(held), std::string::npos) << box.text;
  // The question is the only visible window, so no install dialog is showing behind it.
  EXPECT_EQ(installer_.VisibleWindows(), std::vector<HWND>{box.window});
  // Released before the answer: a retry while the file is still blocked would only bring the
  // question back.
  quib_test::Release(token, held);
  installer_.Answer(box, IDRETRY);
  EXPECT_EQ(installer_.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "first");
  EXPECT_EQ(ReadFile(held), "second file");
  const Record r = ReadRecord(records_, "silent", 10000);
  ASSERT_TRUE(r.found);
  // The recorded command line ends in the tag and the install directory, which has gained a
  // backslash that default_dir did not have.
  EXPECT_TRUE(EndsWith(r.command_line, " silent " + inst_ + "\\")) << r.command_line;
  // Started once both files were in place.
  EXPECT_NE(r.files.find("a.txt=5;"), std::string::npos) << r.files;
  EXPECT_NE(r.files.find("held.txt=11;"), std::string::npos) << r.files;
}

TEST_F(DialogTest, ShowsNameTextAndTheProposedDirectory) {
  PackageSpec spec;
  spec.name = "Shown Package";
  spec.text = "Installs the shown package.";
  spec.default_dir = inst_;
  Run(spec);
  const HWND dialog = installer_.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(quib_test::WindowTitle(dialog), "Shown Package");
  EXPECT_EQ(ItemText(dialog, IDC_DESCRIPTION), "Installs the shown package.");
  EXPECT_EQ(ItemText(dialog, IDC_DIRECTORY), inst_);
  EXPECT_EQ(ItemText(dialog, IDC_DIR_LABEL), "Install directory:");
  EXPECT_EQ(ItemText(dialog, IDOK), "Next >");
  EXPECT_EQ(ItemText(dialog, IDCANCEL), "Cancel");
  EXPECT_EQ(ItemText(dialog, IDC_BROWSE), "&Browse...");
  // The status line holds only this placeholder until the install starts. From then on it shows
  // the path of the file being placed, as InstallingShowsProgressWithTheInputsDisabled checks.
  EXPECT_EQ(ItemText(dialog, IDC_STATUS), "-");
  ExpectEditing(dialog, "at start");
  Press(dialog, IDCANCEL);
  ExpectAborted("Shown Package", "Cancel");
}

TEST_F(DialogTest, ThePackageIconIsTheQuibfilesIconAndTheDialogs) {
  PackageSpec spec;
  spec.name = "Icon Package";
  spec.default_dir = inst_;
  Run(spec);
  // Rebuilds the path of the package that Run has just written, so it must stay in step with the
  // way the fixture names its files from dir_ and serial_.
  const std::string setup = dir_ + "\\setup" + std::to_string(serial_) + ".exe";
  // The shell shows a file's first icon group: the only one, 103.
  const HMODULE file = LoadLibraryExA(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(file, nullptr);
  EXPECT_NE(FindResourceA(file, MAKEINTRESOURCEA(IDI_PACKAGE), RT_GROUP_ICON), nullptr);
  FreeLibrary(file);
  HICON shown = nullptr;
  // Asks for one large icon at index 0 and no small one, so the call returns 1 when it could
  // extract it. The handle then belongs to the test, which has to destroy it.
  ASSERT_EQ(ExtractIconExA(setup.c_str(), 0, &shown, nullptr, 1), 1u);
  EXPECT_NE(shown, nullptr);
  DestroyIcon(shown);

  const HWND dialog = installer_.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  // Beside the package's Text.
  EXPECT_TRUE(ShowsIcon(dialog));
  Press(dialog, IDCANCEL);
  ExpectAborted("Icon Package", "Cancel");
}

// Each case types a directory into the field, presses Next and checks two results: the text that
// $INSTDIR gives to a command, and the place where the file really lands. The two can differ in
// spelling, as with a doubled or a relative path.
TEST_F(DialogTest, NextNormalizesTheFieldIntoTheInstallDirectory) {
  ASSERT_EQ(dir_.compare(0, 3, "C:\\"), 0) << "C:Apps needs the scratch directory on C: " << dir_;
  // Every backslash becomes a forward slash, the one after the drive included. The first case
  // expects them all turned back.
  std::string slashed = dir_ + "\\Demo";
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // A file name of its own for the run into the root of C:.
  const std::string root_file = "quib-dialog-" + std::to_string(GetCurrentProcessId()) + ".txt";
  struct Case {
    std::string field;
    std::string install_dir;  // as $INSTDIR gives it
    std::string file;         // where the packaged file lands
  };
  const Case cases[] = {
      {slashed, dir_ + "\\Demo\\", dir_ + "\\Demo\\" + root_file},
      {dir_ + "\\One\\", dir_ + "\\One\\", dir_ + "\\One\\" + root_file},
      {dir_ + "\\Two\\\\", dir_ + "\\Two\\\\", dir_ + "\\Two\\" + root_file},
      {"C:", "C:\\", "C:\\" + root_file},
      // Relative to the current directory of drive C:, the scratch
      // directory the installer starts in.
      {"C:Apps", "C:Apps\\", dir_ + "\\Apps\\" + root_file},
  };
  // Numbers the tags next1 to next5, so that no case can find the record of an earlier one.
  int n = 0;
  for (const Case& c : cases) {
    const std::string tag = "next" + std::to_string(++n);
    PackageSpec spec;
    spec.name = "Next Package";
    spec.default_dir = inst_;
    // The content names the field that was typed, so a file left by another case would not pass
    // for this one.
    spec.files = {{root_file, "placed " + c.field}};
    spec.commands = RecordCommand(tag);
    // The second argument is the directory the installer starts in, which the "C:Apps" case
    // depends on.
    Run(spec, dir_);
    const HWND dialog = installer_.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << c.field;
    quib_test::SetItemText(dialog, IDC_DIRECTORY, c.field);
    Press(dialog, IDOK);
    quib_test::AnswerInstalled(installer_, "Next Package",
                               quib_test::InstalledText("Next Package", c.install_dir));
    EXPECT_EQ(installer_.WaitForExit(), 0) << c.field;

    const Record r = ReadRecord(records_, tag, 10000);
    ASSERT_TRUE(r.found) << c.field;
    EXPECT_TRUE(EndsWith(r.command_line, " " + tag + " " + c.install_dir))
        << c.field << ": " << r.command_line;
    EXPECT_EQ(ReadFile(c.file), "placed " + c.field) << c.field;
    // The "C:" case places its file in the root of the drive, outside the scratch directory, so
    // the file is deleted here by name.
    DeleteFileA(c.file.c_str());
  }
}

// One dialog takes all the refused fields in turn, which also shows that a refusal leaves it
// usable for the next attempt.
TEST_F(DialogTest, RefusedFieldsLeaveEveryControlEnabled) {
  PackageSpec spec;
  spec.name = "Refusing Package";
  spec.default_dir = inst_;
  spec.files = {{"a.txt", "never"}};
  spec.commands = RecordCommand("refused");
  Run(spec);
  const HWND dialog = installer_.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  // In order: nothing at all, a digit in place of the drive letter, a rooted path without a drive,
  // a relative path, a letter outside ASCII before the colon, and a network share.
  const std::string refused[] = {
      "", "1:\\Apps", "\\Apps", "Apps\\Demo", "\xC4:\\Apps", "\\\\server\\share\\Apps",
  };
  for (const std::string& field : refused) {
    quib_test::SetItemText(dialog, IDC_DIRECTORY, field);
    Press(dialog, IDOK);
    const Box box = installer_.WaitForBox();
    ASSERT_NE(box.window, nullptr) << field;
    EXPECT_EQ(box.text, kRefusal) << field;
    EXPECT_EQ(box.caption, "Refusing Package") << field;
    EXPECT_TRUE(box.has_ok) << field;
    EXPECT_EQ(GetWindow(box.window, GW_OWNER), dialog) << field;
    EXPECT_FALSE(ShowsIcon(box.window)) << field;
    installer_.Answer(box, IDOK);
    // The refused text stays in the field as typed, neither normalized nor replaced by the default
    // directory.
    EXPECT_EQ(ItemText(dialog, IDC_DIRECTORY), field);
    ExpectEditing(dialog, "after refusing \"" + field + "\"");
  }
  Press(dialog, IDCANCEL);
  ExpectAborted("Refusing Package", "Cancel after refusals");
  // Neither the refusals nor the final Cancel may create the proposed directory or start the
  // package's command.
  EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(ReadRecord(records_, "refused", 0).found);
}

// StartHeldInstall leaves the run stopped at the question about held.txt, the second of three
// files. The dialog therefore stands still while its controls, the progress bar and the disk are
// examined.
TEST_F(DialogTest, InstallingShowsProgressWithTheInputsDisabled) {
  const std::string held = inst_ + "\\held.txt";
  Box box;
  intptr_t token = 0;
  const HWND dialog = StartHeldInstall("Progress Package", "progress", &box, &token);
  ASSERT_NE(dialog, nullptr);

  // The dialog under the question, in the middle of the second file.
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(ItemVisible(dialog, IDC_PROGRESS));
  EXPECT_TRUE(ItemVisible(dialog, IDC_STATUS));
  EXPECT_EQ(ItemText(dialog, IDC_STATUS), held);
  for (int id : kInputs) EXPECT_FALSE(ItemEnabled(dialog, id)) << id;
  const HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
  // The position counts finished files: a.txt is placed and held.txt is not, so it is 1 out of 3.
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 1);
  // PBM_GETRANGE returns the upper limit when its first parameter is FALSE and the lower one when
  // it is TRUE.
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 3);
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "first");
  // ReadFile gives the text "<missing>" for a file that is not there. Files are placed in package
  // order, so c.txt cannot exist before held.txt is settled.
  EXPECT_EQ(ReadFile(inst_ + "\\c.txt"), "<missing>");
  EXPECT_FALSE(ReadRecord(records_, "progress", 0).found);

  quib_test::Release(token, held);
  installer_.Answer(box, IDRETRY);
  quib_test::AnswerInstalled(installer_, "Progress Package",
                             quib_test::InstalledText("Progress Package", inst_ + "\\"));
  EXPECT_EQ(installer_.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(held), "second file");
  EXPECT_EQ(ReadFile(inst_ + "\\c.txt"), "third");
  const Record r = ReadRecord(records_, "progress", 10000);
  ASSERT_TRUE(r.found);
  // The command's own listing shows all three files at full size, so it was started only after the
  // last of them was placed.
  for (const char* file : {"a.txt=5;", "held.txt=11;", "c.txt=5;"}) {
    EXPECT_NE(r.files.find(file), std::string::npos) << r.files;
  }
}

TEST_F(DialogTest, ProgressRangeCountsMoreFilesThanSixteenBitsHold) {
  // 70,000 is 4,464 in sixteen bits.
  const uint32_t count = 70000;
  const std::string held = inst_ + "\\held.txt";
  Box box;
  intptr_t token = 0;
  const HWND dialog = StartHeldInstall("Many Files", "many", &box, &token, count);
  ASSERT_NE(dialog, nullptr);
  const HWND bar = GetDlgItem(dialog, IDC_PROGRESS);
  // PBM_SETRANGE packs both limits into sixteen bits each, which would leave 70000 - 65536 = 4464
  // here. The full count comes back only if the range was set with 32-bit limits.
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), (LRESULT)count);
  EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 1);
  // Abort ends the run at the second file, where Retry would go on to place the many files after
  // it. The message that follows has to be answered too before the process can exit.
  installer_.Answer(box, IDABORT);
  const Box aborted = installer_.WaitForBox();
  ASSERT_NE(aborted.window, nullptr);
  installer_.Answer(aborted, IDOK);
  EXPECT_EQ(installer_.WaitForExit(), (int)kExitFailed);
  quib_test::Release(token, held);
}

TEST_F(DialogTest, AbortDuringTheInstallEndsTheRunUnderTheDialog) {
  const std::string held = inst_ + "\\held.txt";
  Box question;
  intptr_t token = 0;
  ASSERT_NE(StartHeldInstall("Aborted Package", "aborted", &question, &token), nullptr);
  installer_.Answer(question, IDABORT);
  const Box box = installer_.WaitForBox();
  ASSERT_NE(box.window, nullptr);
  EXPECT_EQ(box.text, "Installation aborted\n\n(Installation failed)");
  EXPECT_EQ(box.caption, "Aborted Package");
  installer_.Answer(box, IDOK);
  // Ends at once: no second message about the aborted installation.
  EXPECT_EQ(installer_.WaitForExit(), (int)kExitFailed);
  // Released only once the process has ended, so the installer had no chance to place held.txt
  // after the abort.
  quib_test::Release(token, held);
  // Aborting does not undo what is already placed: a.txt stays, while the files after the question
  // and the command never get their turn.
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "first");
  EXPECT_EQ(ReadFile(inst_ + "\\c.txt"), "<missing>");
  EXPECT_FALSE(ReadRecord(records_, "aborted", 500).found);
}

TEST_F(DialogTest, CancelEscAndTheCloseBoxAbort) {
  struct Case {
    const char* how;
    std::string name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*act)(HWND dialog);
  };
  const Case cases[] = {
      {"Cancel", "", [](HWND dialog) { Press(dialog, IDCANCEL); }},
      {"Esc", "Esc Package",
       [](HWND dialog) {
         // Typed on "Next >", which holds the focus.
         const HWND next = GetDlgItem(dialog, IDOK);
         // Posted rather than sent, so that the key passes through the dialog's message loop,
         // where Esc is turned into IDCANCEL. Sent directly, it would reach only the button's own
         // window procedure. The last argument carries a repeat count of 1 and the key's scan
         // code, and the key-up also sets the top two bits, for a key that was down and is now
         // released.
         PostMessageA(next, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
         PostMessageA(next, WM_KEYUP, VK_ESCAPE, 0xC0010001);
       }},
      {"close box", "Closed Package",
       [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    PackageSpec spec;
    spec.name = c.name;
    spec.default_dir = inst_;
    spec.files = {{"a.txt", "never"}};
    spec.commands = RecordCommand("cancel");
    Run(spec);
    const HWND dialog = installer_.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << c.how;
    c.act(dialog);
    ExpectAborted(c.name, c.how);
    EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES) << c.how;
  }
  // All three cases use the same tag, so one look after the loop covers them all.
  EXPECT_FALSE(ReadRecord(records_, "cancel", 0).found);
}

TEST_F(DialogTest, EnterOnNextOrInTheFieldActsAsNext) {
  // No button is the default, so Enter means IDOK wherever it is typed.
  for (int id : {IDOK, IDC_DIRECTORY}) {
    // Each run gets a directory of its own, so the second cannot pass on the a.txt that the first
    // one placed.
    const std::string inst = inst_ + std::to_string(id);
    PackageSpec spec;
    spec.name = "Enter Package";
    spec.default_dir = inst;
    spec.files = {{"a.txt", "by enter"}};
    Run(spec);
    const HWND dialog = installer_.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << id;
    const HWND target = GetDlgItem(dialog, id);
    // Posted for the same reason as Esc in the test above: the message loop has to see Enter to
    // turn it into IDOK. The edit field would not act on it by itself.
    PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
    quib_test::AnswerInstalled(installer_, "Enter Package",
                               quib_test::InstalledText("Enter Package", inst + "\\"));
    EXPECT_EQ(installer_.WaitForExit(), 0) << id;
    EXPECT_EQ(ReadFile(inst + "\\a.txt"), "by enter") << id;
  }
}

// Once the files are placed and the commands handed to the system, the
// dialog's run ends with one box under the package's Name, owned by the
// dialog: where the package was installed, and, with the warning sign, the
// log's line of each command that could not be started, whatever came
// between them. The run still ends with 0.
TEST_F(DialogTest, TheInstallEndsWithABoxOfWhereItWentAndTheCommandsNotStarted) {
  const std::string dir = inst_ + "\\";
  const std::string missing =
      "Not started: nosuchtool.exe /register: " + quib_test::ReasonText(ERROR_FILE_NOT_FOUND);
  // A document is refused as not being a program, which shows that commands are started as
  // processes and not opened with the application registered for their file type.
  const std::string document =
      "Not started: readme.txt: " + quib_test::ReasonText(ERROR_BAD_EXE_FORMAT);
  struct Case {
    const char* what;
    std::string commands;
    std::vector<std::string> not_started;
  };
  // A bar separates the commands, and RecordCommand brings its own leading one, so it can be
  // joined between two others. The spaces before readme.txt do not appear in the expected line.
  const Case cases[] = {
      {"no command", "", {}},
      {"a command that starts", RecordCommand("started"), {}},
      {"a program that does not exist and a document, a command between them",
       "|nosuchtool.exe /register" + RecordCommand("between") + "|  readme.txt",
       {missing, document}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageSpec spec;
    spec.name = "Told Package";
    spec.default_dir = inst_;
    spec.files = {{"readme.txt", "read me"}};
    spec.commands = c.commands;
    const std::string setup = dir_ + "\\told" + std::to_string(++serial_) + ".exe";
    const std::string log = dir_ + "\\told" + std::to_string(serial_) + ".log";
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    // The quotes enclose the whole switch, not just the path, so that a path with spaces still
    // arrives as one argument.
    ASSERT_TRUE(installer_.Start("\"" + setup + "\" \"/log=" + log + "\""));
    const HWND dialog = installer_.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    Press(dialog, IDOK);
    // Taken by hand in this first run, because the owner, the files and the log have to be
    // examined while the box is still open.
    const Box box = installer_.WaitForBox();
    ASSERT_NE(box.window, nullptr);
    // Over the dialog, which waits for it, with every file in place.
    EXPECT_EQ(GetWindow(box.window, GW_OWNER), dialog);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(ReadFile(dir + "readme.txt"), "read me");
    const std::string logged = ReadFile(log);
    // Searched with a line break on both sides, so the log must hold exactly this line and not
    // merely contain it in a longer one.
    for (const std::string& line : c.not_started) {
      EXPECT_NE(logged.find("\r\n" + line + "\r\n"), std::string::npos) << logged;
    }
    installer_.Answer(box, IDOK);
    // The same box again, by the driver's own look, from the next run.
    ASSERT_TRUE(installer_.Start("\"" + setup + "\""));
    const HWND again = installer_.WaitForDialog();
    ASSERT_NE(again, nullptr);
    Press(again, IDOK);
    // The last argument says whether the box must carry the warning sign: only when at least one
    // command could not be started.
    quib_test::AnswerInstalled(installer_, "Told Package",
                               quib_test::InstalledText("Told Package", dir, c.not_started),
                               !c.not_started.empty());
    EXPECT_EQ(installer_.WaitForExit(), 0);
  }
  EXPECT_TRUE(ReadRecord(records_, "started", 10000).found);
  EXPECT_TRUE(ReadRecord(records_, "between", 10000).found);
}

// Unattended, and for a Silent package started without switches, nobody is
// told: no box, the same commands logged as not started, and 0.
TEST_F(DialogTest, NoBoxEndsAPassiveAQuietOrASilentRun) {
  // Every pairing of switches and Silent except the plain interactive one, which the test above
  // covers.
  struct Case {
    const char* switches;
    int silent;
  } cases[] = {{"/passive", 0}, {"/quiet", 0}, {"", 1}, {"/passive", 1}, {"/quiet", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.switches) + (c.silent ? ", Silent" : ""));
    const std::string tag = "untold" + std::to_string(++serial_);
    PackageSpec spec;
    spec.silent = c.silent;
    spec.default_dir = inst_ + std::to_string(serial_);
    spec.files = {{"readme.txt", "read me"}};
    // The command that works comes last, so its record also proves that the two failures before it
    // did not stop the rest.
    spec.commands = "|nosuchtool.exe /register|readme.txt" + RecordCommand(tag);
    const std::string setup = dir_ + "\\unattended" + std::to_string(serial_) + ".exe";
    const std::string log = dir_ + "\\unattended" + std::to_string(serial_) + ".log";
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    ASSERT_TRUE(installer_.Start("\"" + setup + "\" " + c.switches + " \"/log=" + log + "\""));
    // Only the dialog of /passive, showing its progress, until the end.
    HWND shown = nullptr;
    // Looks at the visible windows every 5 ms until the process ends or an unexpected window
    // appears. The install dialog is recognized by its directory field, and any window without one
    // counts as a box.
    while (!installer_.Ended() && shown == nullptr) {
      for (HWND w : installer_.VisibleWindows()) {
        if (GetDlgItem(w, IDC_DIRECTORY) == nullptr) shown = w;
      }
      Sleep(5);
    }
    // A box that did appear is described in the failure message. The assertion ends the test
    // there, since waiting for the exit would hang on a box that nobody answers.
    ASSERT_EQ(shown, nullptr) << quib_test::DescribeBox(shown).text;
    EXPECT_EQ(installer_.WaitForExit(), 0);
    EXPECT_TRUE(ReadRecord(records_, tag, 10000).found);
    const std::string logged = ReadFile(log);
    EXPECT_NE(logged.find("\r\nNot started: nosuchtool.exe /register: "), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("\r\nNot started: readme.txt: "), std::string::npos) << logged;
    EXPECT_NE(logged.find("\r\nOutcome: installed, exit code 0\r\n"), std::string::npos) << logged;
  }
}

TEST_F(DialogTest, DamagedQuibfileIsReportedWithoutADialog) {
  PackageSpec spec;
  spec.default_dir = inst_;
  // Noise hardly compresses, so the stored data stay near 4000 bytes and cutting the last 1000 off
  // the package ends inside them.
  spec.files = {{"a.txt", quib_test::NoiseBytes(4000, 7)}};
  const std::string good = quib_test::MakePackage(spec, dir_);
  // This is the position of the file count within the package, not the count itself. PutU32 later
  // writes 2 there, although the package holds one file.
  const size_t count = quib_test::ReadPackageLayout(good).count;
  std::string bad_magic = good;
  // Flips a single bit in the first byte of the package, which directly follows the stub image.
  bad_magic[kPackageOffset] ^= 0x20;
  std::string too_many = good;
  quib_test::PutU32(&too_many, count, 2);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"the stub image alone", good.substr(0, kPackageOffset)},
      {"a wrong magic", bad_magic},
      {"cut inside the file's data", good.substr(0, good.size() - 1000)},
      {"one file more than it holds", too_many},
  };
  for (const Case& c : cases) {
    const std::string setup = dir_ + "\\damaged" + std::to_string(++serial_) + ".exe";
    quib_test::WriteFile(setup, c.bytes);
    ASSERT_TRUE(installer_.Start("\"" + setup + "\""));
    const Box box = installer_.WaitForBox();
    ASSERT_NE(box.window, nullptr) << c.what;
    EXPECT_EQ(box.text, "Installer corrupted") << c.what;
    EXPECT_EQ(box.caption, "QUIB Installer") << c.what;
    EXPECT_TRUE(box.has_ok) << c.what;
    // The message stands alone: the damage is found before any install dialog is shown.
    EXPECT_EQ(installer_.VisibleWindows(), std::vector<HWND>{box.window}) << c.what;
    installer_.Answer(box, IDOK);
    EXPECT_EQ(installer_.WaitForExit(), (int)kExitDamaged) << c.what;
    // Even where only the file's data are cut short, the damage is noticed before the install
    // directory is created.
    EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
  }
}

}  // namespace
}  // namespace quib
