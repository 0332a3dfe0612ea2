// Runs the Linux maker and the Windows maker (under Wine) on the same
// scripts and files, and requires the same messages, exit codes and bytes
// from both; the Linux run's results are checked against what a package
// author is promised.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "format/quib_format.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib::kPackageOffset;
using quib_test::ReadFile;
using quib_test::U32At;
using quib_test::WriteFile;

struct RunResult {
  int exit_code = -1;
  std::string out, err;
};

// Where the build put the programs under test.
const std::string kLinuxMaker = QUIB_MAKER;
const std::string kWindowsMaker = QUIB_MAKER_EXE;
const std::string kWine = QUIB_WINE;

std::string StripCr(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c != '\r') r += c;
  }
  return r;
}

// Runs `argv` in `dir` with its output streams caught in files.
RunResult RunIn(const std::string& dir, const std::vector<std::string>& argv) {
  const std::string out_path = dir + "/../" + fs::path(dir).filename().string() + ".out";
  const std::string err_path = out_path + ".err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  RunResult r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = StripCr(ReadFile(out_path));
  r.err = StripCr(ReadFile(err_path));
  return r;
}

const char kBanner[] =
    "Smidquib Maker version 1.0\n"
    "Builds self-installing QUIB packages for 32-bit Windows\n"
    "Reads a QUIBscript, writes a QUIBfile\n"
    "Written by the QUIB developers\n";

// Each test builds the same fixture twice, runs one maker in each copy and
// compares everything either maker could change.
class BothMakersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = quib_test::MakeTempDir();
    linux_dir_ = root_ + "/linux";
    windows_dir_ = root_ + "/windows";
    fs::create_directory(linux_dir_);
    fs::create_directory(windows_dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Lays out the same files in both copies.
  void Fixture(const std::function<void(const std::string& dir)>& make) {
    make(linux_dir_);
    make(windows_dir_);
  }
  void File(const std::string& name, const std::string& bytes) {
    Fixture([&](const std::string& dir) {
      fs::create_directories(fs::path(dir + "/" + name).parent_path());
      WriteFile(dir + "/" + name, bytes);
    });
  }

  // Runs both makers with `args`, checks that they agree, and returns the
  // Linux maker's result.
  RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> linux_argv{kLinuxMaker};
    std::vector<std::string> windows_argv{kWine, kWindowsMaker};
    linux_argv.insert(linux_argv.end(), args.begin(), args.end());
    windows_argv.insert(windows_argv.end(), args.begin(), args.end());
    RunResult on_linux = RunIn(linux_dir_, linux_argv);
    RunResult on_windows = RunIn(windows_dir_, windows_argv);
    EXPECT_EQ(on_linux.exit_code, on_windows.exit_code);
    EXPECT_EQ(on_linux.out, on_windows.out);
    EXPECT_EQ(on_linux.err, on_windows.err);
    ExpectSameTrees();
    return on_linux;
  }

  // Both copies hold the same files with the same bytes.
  void ExpectSameTrees() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(linux_dir_)) {
      names.push_back(fs::relative(e.path(), linux_dir_).string());
    }
    for (const auto& e : fs::recursive_directory_iterator(windows_dir_)) {
      const std::string rel = fs::relative(e.path(), windows_dir_).string();
      EXPECT_TRUE(fs::exists(fs::symlink_status(linux_dir_ + "/" + rel)))
          << "only from Wine: " << rel;
    }
    for (const std::string& rel : names) {
      const std::string a = linux_dir_ + "/" + rel, b = windows_dir_ + "/" + rel;
      ASSERT_TRUE(fs::exists(fs::symlink_status(b))) << "only from Linux: " << rel;
      if (fs::is_regular_file(fs::symlink_status(a))) {
        EXPECT_TRUE(ReadFile(a) == ReadFile(b)) << "files differ: " << rel;
      }
    }
  }

  std::string Linux(const std::string& name) const { return ReadFile(linux_dir_ + "/" + name); }

  std::string root_, linux_dir_, windows_dir_;
};

// A QUIBfile's file records, read back: stored name and inflated bytes.
struct Record {
  std::string name, bytes;
};

// Parses the package behind the stub image; fails the test on any fault.
std::vector<Record> Records(const std::string& f, std::string* commands = nullptr) {
  std::vector<Record> records;
  size_t at = kPackageOffset;
  EXPECT_EQ(f.substr(at, 8), "QUIBFILE");
  at += 8;
  at += 1 + (f[at] != 0 ? 260 : 0) + 256 + 4;
  const uint32_t count = U32At(f, at);
  at += 4;
  for (uint32_t i = 0; i < count && at < f.size(); ++i) {
    const uint32_t n = U32At(f, at);
    Record r;
    r.name = f.substr(at + 4, n).c_str();
    at += 4 + n;
    const uint32_t c = U32At(f, at), u = U32At(f, at + 4);
    at += 8;
    r.bytes = quib_test::Inflate(reinterpret_cast<const unsigned char*>(f.data()) + at, c, u);
    at += c;
    records.push_back(r);
  }
  const uint32_t list_length = U32At(f, at);
  EXPECT_EQ(f.size(), at + 4 + list_length);
  if (commands != nullptr) *commands = f.substr(at + 4, list_length).c_str();
  return records;
}

TEST_F(BothMakersTest, AFullScriptGivesTheSameQUIBfile) {
  File("files/readme.txt", "Read me.\r\n");
  File("files/B.dll", quib_test::NoiseBytes(70000, 1));
  File("files/a.exe", quib_test::NoiseBytes(3000, 2) + std::string(5000, 'x'));
  File("files/empty.dat", "");
  File("files/skins/blue.skn", "blue");
  File("files/skins/Red.SKN", "red");
  File("setup.qsc",
       "# A package for the host application\r\n"
       "Name Demo Plugin\r\n"
       "Text Adds a plug-in.\r\n"
       "OutFile Demo.exe\r\n"
       "DefaultDir $PROGRAMFILES\\Demo\r\n"
       "  ; indented comment\r\n"
       "AddFile files\\*.*\r\n"
       "SetOutPath \\Skins\r\n"
       "addfile FILES\\SKINS\\*.skn\r\n"
       "ExecFile $SYSDIR\\regsvr32.exe /s $INSTDIR\\B.dll\r\n"
       "ExecFile readme.txt\r\n"
       "ExecFile bad|command\r\n"
       "Silent");
  const RunResult r = Run({"setup"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const std::string f = Linux("Demo.exe");
  EXPECT_NE(
      r.out.find("\nQUIBfile is " + std::to_string(f.size()) + " bytes!\n\nmakeQUIB succeeded\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.rfind(std::string(kBanner) + "Processing QUIBscript\n", 0), 0u);
  EXPECT_NE(r.out.find("Warning: post-install execute command can not have '|' in it.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n\nQUIB Statistics\n---------------------\nOutput File: \"Demo.exe\"\n"
                       "Name: \"Demo Plugin\"\nText: \"Adds a plug-in.\"\nNumber of files: 6\n"),
            std::string::npos)
      << r.out;

  std::string commands;
  const std::vector<Record> records = Records(f, &commands);
  ASSERT_EQ(records.size(), 6u);
  const char* expected[][2] = {
      {"a.exe", nullptr},          {"B.dll", nullptr},
      {"empty.dat", ""},           {"readme.txt", "Read me.\r\n"},
      {"Skins\\blue.skn", "blue"}, {"Skins\\Red.SKN", "red"},
  };
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(records[i].name, expected[i][0]);
    if (expected[i][1] != nullptr) {
      EXPECT_EQ(records[i].bytes, expected[i][1]);
    }
  }
  EXPECT_EQ(records[0].bytes, quib_test::NoiseBytes(3000, 2) + std::string(5000, 'x'));
  EXPECT_EQ(records[1].bytes, quib_test::NoiseBytes(70000, 1));
  EXPECT_EQ(commands, "|$SYSDIR\\regsvr32.exe /s $INSTDIR\\B.dll|readme.txt");
  EXPECT_EQ(U32At(f, kPackageOffset + 9 + 260 + 256), 1u);  // silent
}

TEST_F(BothMakersTest, TheShippedDemoBuilds) {
  Fixture([](const std::string& dir) {
    fs::copy(std::string(QUIB_SOURCE_DIR) + "/examples", dir, fs::copy_options::recursive);
  });
  const RunResult r = Run({"demo.qsc"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<Record> records = Records(Linux("demo.exe"));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].name, "readme.txt");
  EXPECT_EQ(records[0].bytes, ReadFile(std::string(QUIB_SOURCE_DIR) + "/examples/demo/readme.txt"));
  EXPECT_EQ(records[1].name, "Plugins\\demovis.ini");
  EXPECT_EQ(records[2].name, "Skins\\amber.skn");
  EXPECT_EQ(records[3].name, "Skins\\blue.skn");
}

TEST_F(BothMakersTest, ArgumentCountIsChecked) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.qsc", "b.qsc"}}) {
    const RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + "Usage: smidquib QUIBscript.qsc\n");
    EXPECT_TRUE(fs::is_empty(linux_dir_));
  }
}

TEST_F(BothMakersTest, ScriptNameFallsBackToTheQscExtension) {
  File("setup.qsc", "Name from setup.qsc\n");
  EXPECT_NE(Run({"setup"}).out.find("Name set to: \"from setup.qsc\"\n"), std::string::npos);
  File("setup", "Name from setup\n");
  EXPECT_NE(Run({"setup"}).out.find("Name set to: \"from setup\"\n"), std::string::npos);
  // a.qsc.qsc is the second try for a.qsc; the error is the second try's.
  File("a.qsc.qsc", "Name doubled\n");
  EXPECT_NE(Run({"a.qsc"}).out.find("Name set to: \"doubled\"\n"), std::string::npos);
  const RunResult missing = Run({"nothing"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, kBanner);
  EXPECT_EQ(missing.err, "Can't open QUIBscript: No such file or directory\n");
}

TEST_F(BothMakersTest, EmptyScriptWritesAPackageWithoutFiles) {
  File("empty.qsc", "# nothing but a comment\n\n   \n");
  const RunResult r = Run({"empty.qsc"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string f = Linux("quib.exe");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "Processing QUIBscript\n---------------------\n"
                       "\n\nQUIB Statistics\n---------------------\nOutput File: \"quib.exe\"\n"
                       "Name: \"none\"\nText: \"none\"\nNumber of files: 0\n"
                       "Compressed size: 0 bytes\nUncompressed size: 0 bytes\n"
                       "\nQUIBfile is " +
                       std::to_string(f.size()) +
                       " bytes!\n"
                       "\nmakeQUIB succeeded\n");
  EXPECT_EQ(f.size(), kPackageOffset + 8 + 1 + 256 + 8 + 4 + 1);
  EXPECT_TRUE(Records(f).empty());
}

TEST_F(BothMakersTest, AFailedScriptLeavesTheOutputFileUntouched) {
  File("out.exe", "precious");
  File("files/a.txt", "a");
  struct Case {
    const char* script;
    const char* tail;
  } cases[] = {
      {"OutFile out.exe\n\nBogus\n", "Invalid token on line 3\n"},
      {"OutFile out.exe\nAddFile files\\*.txt\nAddFile files\\nope.txt\n",
       "AddFile failed on line 3 (file not found)\n"},
      {"OutFile out.exe\nAddFile files/a.txt\n", "AddFile failed on line 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    File("s.qsc", c.script);
    const RunResult r = Run({"s.qsc"});
    EXPECT_EQ(r.exit_code, 1);
    const std::string tail = std::string(c.tail) + "Aborting QUIB creation process\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.out.find("QUIB Statistics"), std::string::npos);
    EXPECT_EQ(Linux("out.exe"), "precious");
  }
}

TEST_F(BothMakersTest, AnOutputFileThatIsADirectoryCannotBeOpened) {
  Fixture([](const std::string& dir) { fs::create_directory(dir + "/target"); });
  File("s.qsc", "OutFile target\n");
  const RunResult r = Run({"s.qsc"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Uncompressed size: 0 bytes\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Aborting"), std::string::npos);
  EXPECT_EQ(r.err, "Can't open output file: Permission denied\n");
}

TEST_F(BothMakersTest, ManyFilesZeroByteFilesAndTheCommandLimit) {
  for (int i = 0; i < 40; ++i) {
    File("many/f" + std::to_string(100 + i) + ".txt", std::string((size_t)(i % 3) * 7, 'z'));
  }
  File("cmds.qsc", "ExecFile " + std::string(2078, 'c') + "\nExecFile x\n");
  File("many.qsc", "AddFile many\\*\n");
  const RunResult r = Run({"many.qsc"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Added file 33: \"f132.txt\""), std::string::npos);
  EXPECT_NE(r.out.find("Number of files: 40\n"), std::string::npos);
  const std::vector<Record> records = Records(Linux("quib.exe"));
  ASSERT_EQ(records.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(records[i].bytes, std::string((size_t)(i % 3) * 7, 'z'));
  }
  const RunResult cmds = Run({"cmds"});
  EXPECT_NE(cmds.out.find("Warning: post-install execute command could not be added.\n"),
            std::string::npos);
}

TEST_F(BothMakersTest, StoredNamesOf259AreKeptAnd260Refused) {
  File("name.txt", "n");
  File("ok.qsc", "SetOutPath " + std::string(250, 'p') + "\nAddFile name.txt\n");   // 251 + 8
  File("bad.qsc", "SetOutPath " + std::string(251, 'p') + "\nAddFile name.txt\n");  // 252 + 8
  const RunResult ok = Run({"ok"});
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(Records(Linux("quib.exe"))[0].name, std::string(250, 'p') + "\\name.txt");
  const RunResult bad = Run({"bad"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.out.find("AddFile failed on line 2\nAborting QUIB creation process\n"),
            std::string::npos);
  EXPECT_EQ(bad.err, "");
}

TEST_F(BothMakersTest, AWriteErrorOnTheQUIBfileIsAFailedBuild) {
  // /dev/full takes the open and refuses the data, as a full disk does; each
  // maker names it in its own platform's terms.
  WriteFile(linux_dir_ + "/full.qsc", "OutFile /dev/full\n");
  WriteFile(windows_dir_ + "/full.qsc", "OutFile Z:\\dev\\full\n");
  for (const RunResult& r : {RunIn(linux_dir_, {kLinuxMaker, "full.qsc"}),
                             RunIn(windows_dir_, {kWine, kWindowsMaker, "full.qsc"})}) {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Uncompressed size: 0 bytes\nAborting QUIB creation process\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("makeQUIB succeeded"), std::string::npos);
  }
}

}  // namespace
