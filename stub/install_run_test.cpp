// Post-install commands in whole install runs. The commands start the
// recording helper, packaged as rec.exe, which notes how it was started.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "format/quib_format.h"
#include "stub/exit_codes.h"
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

// Runs whose install directory lies under the Program Files directory of
// the prefix (C:\Program Files (x86) under WOW64, C:\Program Files on
// 32-bit Windows) and has blanks in it, with the recorder planted as
// C:\Program.exe, where the system looks first for the program of the
// unquoted command line C:\Program Files... . The runner logs every
// CreateProcessA call.
class CommandTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    program_files_ = quib_test::ProgramFilesDir();
    ASSERT_EQ(program_files_.rfind("C:\\Program Files", 0), 0u) << program_files_;
    const DWORD attributes = GetFileAttributesA(program_files_.c_str());
    ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    const std::string pid = std::to_string(GetCurrentProcessId());
    spaced_ = program_files_ + "\\quib-" + pid + " cmd";
    tools_ = program_files_ + "\\quib-" + pid + " tools";
    ASSERT_TRUE(CreateDirectoryA(spaced_.c_str(), nullptr));
    inst_ = spaced_ + "\\inst dir";
    quib_test::WriteFile(kPlanted, Recorder());
  }

  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(spaced_, ec);
    std::filesystem::remove_all(tools_, ec);
    DeleteFileA(kPlanted);
  }

  // Installs `spec`, which must show no message box; returns the command
  // lines that reached CreateProcessA, in order.
  std::vector<std::string> LoggedInstall(const PackageSpec& spec) {
    const std::string log = dir_ + "\\starts" + std::to_string(serial_) + ".log";
    EXPECT_EQ(Install(spec, NoBoxExpected, "--log-starts \"" + log + "\""),
              quib_test::kRunnerReturned);
    std::vector<std::string> lines;
    const std::string bytes = quib_test::ReadFile(log);
    EXPECT_NE(bytes, "<missing>");
    size_t at = 0;
    for (size_t end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(bytes.substr(at, end - at));
    }
    return lines;
  }

  // The tags of every record so far, sorted.
  std::vector<std::string> RecordTags() const {
    std::vector<std::string> tags = quib_test::FileNames(records_ + "\\*.rec");
    for (std::string& tag : tags) tag.resize(tag.size() - 4);
    return tags;
  }

  static constexpr const char* kPlanted = "C:\\Program.exe";
  // The Program Files directory, as $PROGRAMFILES gives it. A directory
  // with a blank under it, holding the install directory; a second one that
  // only the package creates.
  std::string program_files_, spaced_, tools_;
};

TEST_F(CommandTest, NoBlankOfADirectoryEndsTheProgramsPath) {
  // The blank in the tools directory is the author's own, unquoted: the
  // path runs on past it to the program, as the system would run it.
  PackageSpec spec;
  const std::string tools = tools_.substr(program_files_.size());
  spec.files = {{"rec.exe", Recorder()}, {"$PROGRAMFILES" + tools + "\\rec.exe", Recorder()}};
  spec.commands =
      "|rec.exe relative|\"rec.exe\" quoted-relative|$INSTDIRrec.exe instdir"
      "|$PROGRAMFILES" +
      tools +
      "\\rec.exe absolute"
      "|\"$PROGRAMFILES" +
      tools + "\\rec.exe\" quoted-absolute";
  const std::vector<std::string> starts = LoggedInstall(spec);

  const std::string in_inst = "\"" + inst_ + "\\rec.exe\" ";
  const std::string in_tools = "\"" + tools_ + "\\rec.exe\" ";
  const struct {
    const char* tag;
    std::string command_line;
  } cases[] = {
      {"absolute", in_tools + "absolute"},
      {"instdir", in_inst + "instdir"},
      {"quoted-absolute", in_tools + "quoted-absolute"},
      {"quoted-relative", in_inst + "quoted-relative"},
      {"relative", in_inst + "relative"},
  };
  std::vector<std::string> tags;
  for (const auto& c : cases) {
    const Record r = ReadRecord(records_, c.tag, 20000);
    ASSERT_TRUE(r.found) << c.tag;
    EXPECT_EQ(r.command_line, c.command_line);
    EXPECT_TRUE(SamePath(r.cwd, inst_) || SamePath(r.cwd, inst_ + "\\")) << r.cwd;
    tags.push_back(c.tag);
  }
  // Nothing else started, C:\Program.exe least of all.
  Sleep(1000);
  EXPECT_EQ(RecordTags(), tags);
  for (const std::string& line : starts) EXPECT_EQ(line.substr(0, 1), "\"") << line;
}

TEST_F(CommandTest, EmptyAndBlankItemsStartNothing) {
  // Every list holds a leading empty item; the install directory, passed on
  // alone, would start C:\Program.exe.
  for (const char* commands : {"", "|", "||", "| ", "|\t \t", "| |"}) {
    PackageSpec spec;
    spec.files = {{"rec.exe", Recorder()}};
    spec.commands = commands;
    EXPECT_EQ(LoggedInstall(spec), std::vector<std::string>()) << "\"" << commands << "\"";
  }
  Sleep(1000);
  EXPECT_EQ(RecordTags(), std::vector<std::string>());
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
  EXPECT_EQ(one.command_line, "\"" + inst + "rec.exe\" one --hold");
  EXPECT_EQ(two.command_line, "\"" + inst + "rec.exe\" two");
  // No second install directory.
  EXPECT_EQ(three.command_line, "\"" + inst + "rec.exe\" three");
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
  EXPECT_EQ(vis.command_line, "\"" + tools + "\\rec.exe\" vis " + inst_ + "\\");
  EXPECT_TRUE(SamePath(vis.cwd, inst_) || SamePath(vis.cwd, inst_ + "\\")) << vis.cwd;
}

TEST_F(InstallTest, LongCommandLinesAreCutAt1023Characters) {
  PackageSpec spec;
  spec.files = {{"rec.exe", Recorder()}};
  spec.commands = "|rec.exe long " + std::string(1500, 'a');
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  const Record r = ReadRecord(records_, "long", 20000);
  ASSERT_TRUE(r.found);
  const std::string full = "\"" + inst_ + "\\rec.exe\" long " + std::string(1500, 'a');
  EXPECT_EQ(r.command_line, full.substr(0, 1023));
}

// A file type of the Wine prefix, opened by the recorder, which notes the
// document it is given with the tag "opened"; removed again at the end.
class RecordedFileType {
 public:
  static constexpr const char* kExtension = ".quibdoc";
  static constexpr const char* kType = "QuibTest.Document";

  RecordedFileType() {
    const std::string open = std::string(kType) + "\\shell\\open\\command";
    const std::string command = "\"" + quib_test::ProgramDir() + "record_args.exe\" opened \"%1\"";
    ok_ = SetDefault(kExtension, kType) && SetDefault(open.c_str(), command.c_str());
  }
  ~RecordedFileType() {
    const std::string type = kType;
    for (const std::string& key :
         {type + "\\shell\\open\\command", type + "\\shell\\open", type + "\\shell", type}) {
      RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
    }
    RegDeleteKeyA(HKEY_CLASSES_ROOT, kExtension);
  }
  bool ok() const { return ok_; }

 private:
  static bool SetDefault(const char* key, const char* value) {
    HKEY h;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    const bool set = RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                    (DWORD)strlen(value) + 1) == ERROR_SUCCESS;
    RegCloseKey(h);
    return set;
  }
  bool ok_ = false;
};

// A command starts a program, never a document, even one of a type that
// the system knows how to open; what the maker's warning tells an author to
// write instead, cmd's start, opens it with the program of its type.
TEST_F(InstallTest, ADocumentOpensThroughStartAndNotByItself) {
  RecordedFileType type;
  ASSERT_TRUE(type.ok());
  PackageSpec spec;
  spec.files = {{"manual.quibdoc", "a document"}};
  spec.commands = "|manual.quibdoc";
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  EXPECT_FALSE(ReadRecord(records_, "opened", 3000).found) << "a document was started";
  spec.commands = "|$SYSDIR\\cmd.exe /c start \"\" \"manual.quibdoc\"";
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  const Record r = ReadRecord(records_, "opened", 20000);
  ASSERT_TRUE(r.found);
  EXPECT_TRUE(SamePath(r.command_line, "\"" + quib_test::ProgramDir() +
                                           "record_args.exe\" opened \"" + inst_ +
                                           "\\manual.quibdoc\""))
      << r.command_line;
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
  EXPECT_EQ(r.command_line, "\"" + inst_ + "\\rec.exe\" stub");
}

TEST_F(InstallTest, TheBareStubReportsADamagedPackage) {
  const std::string bare = dir_ + "\\bare.exe";
  quib_test::WriteFile(bare, quib_test::MakePackage(PackageSpec(), dir_).substr(0, kPackageOffset));
  std::vector<quib_test::Box> boxes;
  EXPECT_EQ(quib_test::RunAnswering(
                "\"" + bare + "\"", "", [](const quib_test::Box&) { return IDOK; }, &boxes),
            (int)kExitDamaged);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Installer corrupted");
  EXPECT_EQ(boxes[0].caption, "QUIB Installer");
}

}  // namespace
}  // namespace quib
