// Fixture of the install dialog's tests: QUIBfiles written from a package
// description and started as installers of their own, and what a user sees
// of them.
#ifndef QUIB_TESTS_STUB_DIALOG_FIXTURE_H_
#define QUIB_TESTS_STUB_DIALOG_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdint.h>
#include <windows.h>

#include <string>

#include "stub/exit_codes.h"
#include "stub/resources/resource.h"
#include "tests/stub_dialog_driver.h"
#include "tests/stub_install_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib_test {

// The dialog's inputs, which the install disables.
const int kInputs[] = {IDC_DIRECTORY, IDC_BROWSE, IDOK, IDCANCEL};

class DialogTest : public InstallTest {
 protected:
  // Writes the QUIBfile of `spec`, its last file repeated up to
  // `file_count` files when that is more, and starts it in `cwd`.
  void Run(const PackageSpec& spec, const std::string& cwd = "", uint32_t file_count = 0) {
    const std::string setup = dir_ + "\\setup" + std::to_string(++serial_) + ".exe";
    std::string bytes = MakePackage(spec, dir_);
    if (file_count > spec.files.size()) {
      bytes = WithLastRecordRepeated(bytes, file_count);
    }
    WriteFile(setup, bytes);
    ASSERT_TRUE(installer_.Start("\"" + setup + "\"", cwd));
  }

  // A post-install command that records the install directory as its
  // last argument, from outside the install directory.
  static std::string RecordCommand(const std::string& tag) {
    return "|\"" + ProgramDir() + "record_args.exe\" " + tag + " $INSTDIR";
  }

  // Expects the editing state: inputs enabled, progress display hidden.
  static void ExpectEditing(HWND dialog, const std::string& when) {
    for (int id : kInputs) EXPECT_TRUE(ItemEnabled(dialog, id)) << id << " " << when;
    EXPECT_FALSE(ItemVisible(dialog, IDC_PROGRESS)) << when;
    EXPECT_FALSE(ItemVisible(dialog, IDC_STATUS)) << when;
  }

  // Expects the box of a cancelled installation, presses OK, and expects
  // the installer to end with the exit code of a cancelled install.
  void ExpectAborted(const std::string& name, const std::string& how) {
    const Box box = installer_.WaitForBox();
    ASSERT_NE(box.window, nullptr) << how;
    EXPECT_EQ(box.text, "Installation aborted") << how;
    EXPECT_EQ(box.caption, name) << how;
    EXPECT_TRUE(box.has_ok) << how;
    EXPECT_TRUE(ShowsIcon(box.window)) << how;  // the warning sign
    installer_.Answer(box, IDOK);
    EXPECT_EQ(installer_.WaitForExit(), (int)quib::kExitCancelled) << how;
  }

  // Starts a package named `name` of three files, or of `file_count`
  // with the third repeated, whose second file is held open, presses
  // "Next >" and waits for the question about that file. Returns the
  // dialog, or null after a failed expectation; `*box` is the question and
  // `*token` the hold, for Release.
  HWND StartHeldInstall(const std::string& name, const std::string& tag, Box* box, intptr_t* token,
                        uint32_t file_count = 3) {
    EXPECT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
    *token = MakeUnopenable(inst_ + "\\held.txt");
    PackageSpec spec;
    spec.name = name;
    spec.default_dir = inst_;
    spec.files = {{"a.txt", "first"}, {"held.txt", "second file"}, {"c.txt", "third"}};
    spec.commands = RecordCommand(tag);
    Run(spec, "", file_count);
    const HWND dialog = installer_.WaitForDialog();
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return nullptr;
    Press(dialog, IDOK);
    *box = installer_.WaitForBox();
    EXPECT_NE(box->window, nullptr);
    EXPECT_EQ(box->caption, "Error Installing");
    EXPECT_TRUE(box->has_abort && box->has_retry && box->has_ignore);
    return box->window != nullptr ? dialog : nullptr;
  }

  InstallerProcess installer_;
};

}  // namespace quib_test

#endif  // QUIB_TESTS_STUB_DIALOG_FIXTURE_H_
