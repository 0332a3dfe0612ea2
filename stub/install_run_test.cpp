// Post-install commands in whole install runs. The commands start the
// recording helper, packaged as rec.exe, which notes how it was started.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "format/quib_format.h"
#include "tests/stub_install_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::InstallTest;
using quib_test::PackageSpec;
using quib_test::ReadRecord;
using quib_test::Record;

// Case-blind equality, as Windows compares paths.
bool SamePath(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

TEST_F(InstallTest, CommandsStartInListOrderFromTheInstallDirectory) {
  PackageSpec spec;
  spec.files = {{"rec.exe", Recorder()}};
  // A leading empty item, a missing program, two empty items in a row, a
  // "$" that names nothing, and one command named through $INSTDIR. The
  // first command holds on until released: the later ones must not wait.
  spec.commands =
      "|rec.exe one --hold|missing.exe x||rec.exe two|$nothing.exe|$INSTDIRrec.exe three";
  const int rc = Install(spec, NoBoxExpected);
  EXPECT_EQ(rc, quib_test::kRunnerReturned);

  const Record three = ReadRecord(records_, "three", 20000);
  const Record one = ReadRecord(records_, "one", 20000);
  const Record two = ReadRecord(records_, "two", 20000);
  // "one" is still holding on here, yet the run ended and all started.
  quib_test::WriteFile(records_ + "\\one.release", "");
  ASSERT_TRUE(one.found && two.found && three.found);

  const std::string inst = inst_ + "\\";
  EXPECT_EQ(one.command_line, inst + "rec.exe one --hold");
  EXPECT_EQ(two.command_line, inst + "rec.exe two");
  EXPECT_EQ(three.command_line, inst + "rec.exe three");  // no second install directory
  for (const Record* r : {&one, &two, &three}) {
    EXPECT_TRUE(SamePath(r->cwd, inst_) || SamePath(r->cwd, inst)) << r->cwd;
  }
  EXPECT_LT(one.created, two.created);
  EXPECT_LT(two.created, three.created);
}

TEST_F(InstallTest, PathVariableCommandsGetNoInstallDirectoryInFront) {
  // The recorder placed outside the install directory, named by $VISDIR.
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  const std::string tools = dir_ + "\\tools";
  quib_test::WriteFile(inst_ + "\\harbek.ini", "[Harbek]\r\nVISDir=" + tools + "\r\n");
  PackageSpec spec;
  spec.files = {{"$VISDIR\\rec.exe", Recorder()}};
  spec.commands = "|$VISDIR\\rec.exe vis $INSTDIR";
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  const Record vis = ReadRecord(records_, "vis", 20000);
  ASSERT_TRUE(vis.found);
  EXPECT_EQ(vis.command_line, tools + "\\rec.exe vis " + inst_ + "\\");
  EXPECT_TRUE(SamePath(vis.cwd, inst_) || SamePath(vis.cwd, inst_ + "\\")) << vis.cwd;
}

TEST_F(InstallTest, NoCommandsStartNothing) {
  PackageSpec spec;
  spec.files = {{"rec.exe", Recorder()}};
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  // Not even the install directory as a command line of its own.
  Sleep(2000);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((records_ + "\\*.rec").c_str(), &data);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(InstallTest, LongCommandLinesAreCutAt1023Characters) {
  PackageSpec spec;
  spec.files = {{"rec.exe", Recorder()}};
  spec.commands = "|rec.exe long " + std::string(1500, 'a');
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  const Record r = ReadRecord(records_, "long", 20000);
  ASSERT_TRUE(r.found);
  const std::string full = inst_ + "\\rec.exe long " + std::string(1500, 'a');
  EXPECT_EQ(r.command_line, full.substr(0, 1023));
}

// The stub itself, as the maker embeds it: its start-up loads the package
// from its own file at the package offset and installs it.
TEST_F(InstallTest, TheStubImageInstallsItsOwnSilentPackage) {
  PackageSpec spec;
  spec.default_dir = inst_;
  spec.silent = 1;
  spec.files = {{"a.txt", "from the stub"}, {"rec.exe", Recorder()}};
  spec.commands = "|rec.exe stub";
  const std::string setup = dir_ + "\\setup.exe";
  quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
  std::vector<quib_test::Box> boxes;
  EXPECT_EQ(quib_test::RunAnswering("\"" + setup + "\"", "", NoBoxExpected, &boxes), 0);
  EXPECT_EQ(quib_test::ReadFile(inst_ + "\\a.txt"), "from the stub");
  const Record r = ReadRecord(records_, "stub", 20000);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.command_line, inst_ + "\\rec.exe stub");
}

TEST_F(InstallTest, TheBareStubReportsADamagedPackage) {
  const std::string bare = dir_ + "\\bare.exe";
  quib_test::WriteFile(bare, quib_test::MakePackage(PackageSpec(), dir_).substr(0, kPackageOffset));
  std::vector<quib_test::Box> boxes;
  EXPECT_EQ(quib_test::RunAnswering(
                "\"" + bare + "\"", "", [](const quib_test::Box&) { return IDOK; }, &boxes),
            0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Installer corrupted");
  EXPECT_EQ(boxes[0].caption, "QUIB Installer");
}

}  // namespace
}  // namespace quib
