// The install dialog's folder browser, operated as a user would operate it:
// its title, cancelling it, and choosing a folder with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "stub/resources/resource.h"
#include "tests/stub_dialog_driver.h"
#include "tests/stub_dialog_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::DialogTest;
using quib_test::FileNames;
using quib_test::ItemText;
using quib_test::PackageSpec;
using quib_test::Press;
using quib_test::ReadFile;
using quib_test::SelectInBrowser;
using quib_test::WaitForBrowser;

TEST_F(DialogTest, BrowseTitleFitsThePackageAndCancellingKeepsTheField) {
  struct Case {
    std::string default_dir;
    const char* title;
  };
  const Case cases[] = {
      {inst_, "Select install directory"},
      {"", "Select your Harbek directory"},
  };
  for (const Case& c : cases) {
    PackageSpec spec;
    spec.name = "Browsing Package";
    spec.default_dir = c.default_dir;
    Run(spec);
    const HWND dialog = installer_.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << c.title;
    const std::string field = ItemText(dialog, IDC_DIRECTORY);
    Press(dialog, IDC_BROWSE);
    const HWND browser = WaitForBrowser(installer_, c.title);
    ASSERT_NE(browser, nullptr) << c.title;
    EXPECT_EQ(GetWindow(browser, GW_OWNER), dialog) << c.title;
    Press(browser, IDCANCEL);
    EXPECT_TRUE(quib_test::WaitUntilGone(browser)) << c.title;
    EXPECT_EQ(ItemText(dialog, IDC_DIRECTORY), field) << c.title;
    ExpectEditing(dialog, std::string("after cancelling ") + c.title);
    Press(dialog, IDCANCEL);
    ExpectAborted("Browsing Package", c.title);
  }
}

TEST_F(DialogTest, TheFolderChosenInBrowseIsPutIntoTheFieldAndInstalledInto) {
  // Wine's browser finds the folder it opens at by comparing each folder on
  // the way there, its access time included, with the same folder as its
  // parent's listing shows it. Reading a folder that changed since it was
  // last read moves its access time, so a folder just made, or one in the
  // shared temporary directory where other tests make theirs, can differ
  // between the two looks, and the browser then opens at no folder. So the
  // folders are made outside that directory and read once beforehand.
  const std::string parent = quib_test::MakeTempDir("C:\\");
  ASSERT_TRUE(CreateDirectoryA((parent + "\\A").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((parent + "\\B").c_str(), nullptr));
  // Listing a folder reads it; every folder lists at least "." and "..".
  ASSERT_FALSE(FileNames(parent + "\\*").empty()) << parent;
  ASSERT_FALSE(FileNames(parent + "\\A\\*").empty()) << parent;
  PackageSpec spec;
  spec.name = "Choosing Package";
  spec.default_dir = inst_;
  spec.files = {{"a.txt", "chosen"}};
  Run(spec);
  const HWND dialog = installer_.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  quib_test::SetItemText(dialog, IDC_DIRECTORY, parent + "\\A");
  // The browser opens at A, and the user picks B beside it.
  Press(dialog, IDC_BROWSE);
  const HWND browser = WaitForBrowser(installer_, "Select install directory");
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(SelectInBrowser(installer_, browser, "B")) << "the browser did not open at A";
  Press(browser, IDOK);
  EXPECT_TRUE(quib_test::WaitUntilGone(browser));
  EXPECT_EQ(ItemText(dialog, IDC_DIRECTORY), parent + "\\B");
  ExpectEditing(dialog, "after choosing a folder");
  Press(dialog, IDOK);
  quib_test::AnswerInstalled(installer_, "Choosing Package",
                             quib_test::InstalledText("Choosing Package", parent + "\\B\\"));
  EXPECT_EQ(installer_.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(parent + "\\B\\a.txt"), "chosen");
}

}  // namespace
}  // namespace quib
