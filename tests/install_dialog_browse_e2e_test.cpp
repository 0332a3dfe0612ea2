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
  const std::string parent = dir_ + "\\browse";
  ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((parent + "\\A").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((parent + "\\B").c_str(), nullptr));
  PackageSpec spec;
  spec.name = "Choosing Package";
  spec.default_dir = inst_;
  spec.files = {{"a.txt", "chosen"}};
  Run(spec);
  const HWND dialog = installer_.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  quib_test::SetItemText(dialog, IDC_DIRECTORY, parent + "\\A");
  // The browser opens at A, and the user picks B beside it. Now and then
  // Wine's browser opens with nothing selected instead of the field's
  // folder; the user then opens it again.
  HWND browser = nullptr;
  for (int attempt = 0; attempt < 3 && browser == nullptr; ++attempt) {
    Press(dialog, IDC_BROWSE);
    browser = WaitForBrowser(installer_, "Select install directory");
    ASSERT_NE(browser, nullptr);
    if (!SelectInBrowser(installer_, browser, "B")) {
      Press(browser, IDCANCEL);
      ASSERT_TRUE(quib_test::WaitUntilGone(browser));
      browser = nullptr;
    }
  }
  ASSERT_NE(browser, nullptr) << "the browser never showed B beside A";
  Press(browser, IDOK);
  EXPECT_TRUE(quib_test::WaitUntilGone(browser));
  EXPECT_EQ(ItemText(dialog, IDC_DIRECTORY), parent + "\\B");
  ExpectEditing(dialog, "after choosing a folder");
  Press(dialog, IDOK);
  EXPECT_EQ(installer_.WaitForExit(), 0);
  EXPECT_EQ(ReadFile(parent + "\\B\\a.txt"), "chosen");
}

}  // namespace
}  // namespace quib
