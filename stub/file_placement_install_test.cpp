// File placement in whole install runs: the runner places a package made by
// the maker, in a process of its own, and its message boxes are answered by
// pressing their buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/quib_format.h"
#include "stub/exit_codes.h"
#include "tests/stub_install_fixture.h"
#include "tests/package_reader.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Box;
using quib_test::InstallTest;
using quib_test::PackageSpec;
using quib_test::ReadFile;

const char kMissing[] = "<missing>";

// Whether `text` is the question about `target`, followed by the reason for
// one of the Windows errors `errors`.
::testing::AssertionResult AsksAbout(const std::string& text, const std::string& target,
                                     std::initializer_list<unsigned long> errors) {
  for (unsigned long error : errors) {
    if (text == quib_test::CannotWriteText(target, error)) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "asked " << text;
}

TEST_F(InstallTest, EveryKindOfStoredNameLandsAtItsTarget) {
  // Files outside the install directory stay inside the scratch directory.
  const std::string outside = dir_ + "\\outside";
  ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  quib_test::WriteFile(inst_ + "\\harbek.ini", "[Harbek]\r\nVISDir=" + dir_ + "\\vis\\\r\n");
  const std::string big = quib_test::NoiseBytes(200000, 7);
  PackageSpec spec;
  spec.files = {
      {"a.txt", "plain text\r\n"},
      {"sub\\deep\\big.bin", big},
      {"empty.dat", ""},
      // Backslash-rooted: on the install directory's drive, whatever the
      // current drive of the process is (Z: here).
      {outside.substr(2) + "\\rooted.txt", "rooted"},
      {outside + "\\qualified.txt", "qualified"},
      {"$VISDIR\\plug.dll", "plug-in"},
      {"$TEMP\\t.txt", "not a variable"},
  };
  EXPECT_EQ(Install(spec, NoBoxExpected, "", "Z:\\"), quib_test::kRunnerReturned);
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "plain text\r\n");
  EXPECT_EQ(ReadFile(inst_ + "\\sub\\deep\\big.bin"), big);
  EXPECT_EQ(ReadFile(inst_ + "\\empty.dat"), "");
  EXPECT_EQ(ReadFile(outside + "\\rooted.txt"), "rooted");
  EXPECT_EQ(ReadFile(outside + "\\qualified.txt"), "qualified");
  EXPECT_EQ(ReadFile(dir_ + "\\vis\\plug.dll"), "plug-in");
  EXPECT_EQ(ReadFile(inst_ + "\\$TEMP\\t.txt"), "not a variable");
}

TEST_F(InstallTest, AnExistingFileIsReplaced) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  quib_test::WriteFile(inst_ + "\\a.txt", std::string(5000, 'o'));
  PackageSpec spec;
  spec.files = {{"a.txt", "new"}};
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "new");
}

// A target held open by another program, with each share mode it may
// allow, cannot be replaced: it keeps its bytes, the question comes, and no
// temporary file stays beside it after Ignore.
TEST_F(InstallTest, ATargetHeldOpenKeepsItsBytesWhateverItShares) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  const std::string target = inst_ + "\\held.bin";
  PackageSpec spec;
  spec.files = {{"held.bin", quib_test::NoiseBytes(30000, 7)}, {"next.txt", "next"}};
  for (DWORD share = 0; share < 8; ++share) {
    quib_test::WriteFile(target, "old bytes");
    DeleteFileA((inst_ + "\\next.txt").c_str());
    const HANDLE holder = CreateFileA(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << share;
    const int rc = Install(spec, [](const Box& b) { return b.has_ignore ? IDIGNORE : IDOK; });
    CloseHandle(holder);
    EXPECT_EQ(rc, quib_test::kRunnerReturned) << share;
    EXPECT_EQ(boxes_.size(), 1u) << share;
    EXPECT_EQ(ReadFile(target), "old bytes") << "share mode " << share;
    EXPECT_EQ(ReadFile(inst_ + "\\next.txt"), "next") << share;
    EXPECT_EQ(quib_test::FileNames(inst_ + "\\*.*"),
              (std::vector<std::string>{".", "..", "held.bin", "next.txt"}))
        << share;
  }
}

// Over an installation of its own files, named as temporary files could
// be, every file is replaced by its new bytes and nothing else remains.
TEST_F(InstallTest, ReplacingAnInstallationLeavesExactlyItsFiles) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  PackageSpec spec;
  std::vector<std::string> names = {".", ".."};
  for (const char* name : {"qb0.tmp", "qb1.tmp", "qbFFFF.tmp", "QB12AB.TMP", "a.txt"}) {
    spec.files.push_back({name, std::string("new ") + name});
    names.push_back(name);
  }
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(100 + i) + ".bin";
    spec.files.push_back({name, quib_test::NoiseBytes(2000, i)});
    names.push_back(name);
  }
  for (const quib_test::PackagedFile& f : spec.files)
    quib_test::WriteFile(inst_ + "\\" + f.stored_name, "old");
  EXPECT_EQ(Install(spec, NoBoxExpected), quib_test::kRunnerReturned);
  for (const quib_test::PackagedFile& f : spec.files) {
    EXPECT_EQ(ReadFile(inst_ + "\\" + f.stored_name), f.bytes) << f.stored_name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(quib_test::FileNames(inst_ + "\\*.*"), names);
}

// What is wrong with one file of a package.
enum Damage {
  kBrokenStream,       // bytes in the middle of its stream
  kBrokenLastBlock,    // one byte of the last deflate block, at the stream's end
  kUnallocatableSize,  // more than a 32-bit process can allocate in one block
};

struct DamageCase {
  const char* what;
  int files;    // in the package
  int damaged;  // the file that is damaged, from 0
  Damage damage;
  bool installed_before;  // an earlier install of the package's files is there
  const char* message;
  unsigned exit_code;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.what;
}

// `n` letters of sixteen, at random: bytes that deflate codes in many
// blocks of Huffman codes.
std::string Letters(size_t n) {
  std::string out(n, 'a');
  quib_test::Xorshift32 bits{12345};
  for (char& c : out) c = (char)('a' + (bits.Next() >> 28));
  return out;
}

class DamagedPackageTest : public InstallTest, public ::testing::WithParamInterface<DamageCase> {};

// Wherever the package is damaged, the run ends before anything is placed:
// no file or directory is made, an earlier install keeps every file's
// bytes and gets nothing beside them, and no command starts.
TEST_P(DamagedPackageTest, PlacesNothingReplacesNothingAndStartsNothing) {
  const DamageCase& c = GetParam();
  PackageSpec spec;
  spec.name = "Damaged";
  std::vector<std::string> names;
  for (int i = 0; i < c.files; ++i) {
    names.push_back((i == 1 ? "sub\\f" : "f") + std::to_string(i + 1) + ".bin");
    // One file alone is large enough for many deflate blocks.
    spec.files.push_back(
        {names.back(), c.files == 1 ? Letters(2 << 20) : quib_test::NoiseBytes(4000, i)});
  }
  spec.commands = "|\"" + quib_test::ProgramDir() + "record_args.exe\" after";
  std::string package = quib_test::MakePackage(spec, dir_);
  const quib_test::PackageRecord record = quib_test::ReadPackageLayout(package).records[c.damaged];
  if (c.damage == kBrokenStream) {
    for (size_t i = 100; i < 140; ++i) package[record.data + i] = (char)~package[record.data + i];
  } else if (c.damage == kBrokenLastBlock) {
    ASSERT_GT(record.compressed_size, 100000u);                      // many blocks before the last
    const size_t at = record.data + record.compressed_size - 4 - 2;  // before the Adler-32
    package[at] = (char)(package[at] ^ 0x10);
  } else {
    quib_test::PutU32(&package, record.sizes + kUncompressedSizeOffset, 0xFFFFFFF0u);
  }
  if (c.damage != kUnallocatableSize) {
    ASSERT_EQ(quib_test::InflatedRecord(package, record), "<bad stream>");
  }
  const std::string path = dir_ + "\\damaged.exe";
  quib_test::WriteFile(path, package);
  std::vector<std::string> before, sub_before;
  if (c.installed_before) {
    ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((inst_ + "\\sub").c_str(), nullptr));
    for (const std::string& name : names) quib_test::WriteFile(inst_ + "\\" + name, "old " + name);
    before = quib_test::FileNames(inst_ + "\\*.*");
    sub_before = quib_test::FileNames(inst_ + "\\sub\\*.*");
  }

  std::vector<Box> boxes;
  const int rc = quib_test::RunAnswering(
      quib_test::RunnerCommand(path, inst_), "", [](const Box&) { return IDOK; }, &boxes);
  EXPECT_EQ(rc, (int)c.exit_code);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, c.message);
  EXPECT_EQ(boxes[0].caption, "Damaged");
  EXPECT_TRUE(boxes[0].has_ok);
  EXPECT_FALSE(boxes[0].has_retry);
  if (c.installed_before) {
    for (const std::string& name : names) {
      EXPECT_EQ(ReadFile(inst_ + "\\" + name), "old " + name) << name;
    }
    EXPECT_EQ(quib_test::FileNames(inst_ + "\\*.*"), before);
    EXPECT_EQ(quib_test::FileNames(inst_ + "\\sub\\*.*"), sub_before);
  } else {
    // Not even the install directory.
    EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_FALSE(quib_test::ReadRecord(records_, "after", 3000).found);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPackageTest,
    ::testing::Values(
        DamageCase{"FirstOfFive", 5, 0, kBrokenStream, false, "Installer Corrupted.", kExitDamaged},
        DamageCase{"MiddleOfFive", 5, 2, kBrokenStream, false, "Installer Corrupted.",
                   kExitDamaged},
        DamageCase{"LastOfFive", 5, 4, kBrokenStream, false, "Installer Corrupted.", kExitDamaged},
        DamageCase{"FirstOfFiveOverAnInstall", 5, 0, kBrokenStream, true, "Installer Corrupted.",
                   kExitDamaged},
        DamageCase{"MiddleOfFiveOverAnInstall", 5, 2, kBrokenStream, true, "Installer Corrupted.",
                   kExitDamaged},
        DamageCase{"LastOfFiveOverAnInstall", 5, 4, kBrokenStream, true, "Installer Corrupted.",
                   kExitDamaged},
        DamageCase{"OneFileInItsLastBlock", 1, 0, kBrokenLastBlock, false, "Installer Corrupted.",
                   kExitDamaged},
        DamageCase{"OneFileInItsLastBlockOverAnInstall", 1, 0, kBrokenLastBlock, true,
                   "Installer Corrupted.", kExitDamaged},
        DamageCase{"NoMemoryForTheLastOfFive", 5, 4, kUnallocatableSize, false,
                   "Error allocating memory.", kExitNoMemory},
        DamageCase{"NoMemoryForTheMiddleOfFiveOverAnInstall", 5, 2, kUnallocatableSize, true,
                   "Error allocating memory.", kExitNoMemory}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.what; });

// What makes the second of three files fail, and how the run answers.
enum Cause { kHeldOpen, kShortWrite };

struct AnswerCase {
  const char* what;
  Cause cause;
  std::vector<int> answers;  // pressed in turn, one per "cannot write" box
  bool release_before_last;  // the cause goes away before the last answer
  bool placed;               // the second file ends up with its bytes
  bool aborted;
};

// Names the case in test output.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.what;
}

class AbortRetryIgnoreTest : public InstallTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AbortRetryIgnoreTest, AnswersAreCarriedOut) {
  const AnswerCase& c = GetParam();
  const std::string second = quib_test::NoiseBytes(20000, 3);
  PackageSpec spec;
  spec.name = "Answers";
  spec.files = {
      {"first.txt", "1"}, {"second.bin", second}, {"third.txt", "3"}, {"rec.exe", Recorder()}};
  spec.commands = "|rec.exe after";
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  const std::string target = inst_ + "\\second.bin";
  intptr_t lock = 0;
  std::string extra;
  if (c.cause == kHeldOpen) {
    lock = quib_test::MakeUnopenable(target);
  } else {
    // Below the second file and the recorder, above the others.
    extra = "--file-size-limit 8192";
    spec.files.back().bytes.resize(4000);  // the recorder is not run here
    spec.commands = "";
  }
  size_t asked = 0;
  const int rc = Install(
      spec,
      [&](const Box& box) {
        if (box.caption != "Error Installing") return IDOK;
        const size_t i = asked++;
        if (i >= c.answers.size()) return IDABORT;
        if (c.release_before_last && i + 1 == c.answers.size() && lock != 0) {
          quib_test::Release(lock, target);
          lock = 0;
        }
        return c.answers[i];
      },
      extra);
  if (lock != 0) quib_test::Release(lock, target);

  EXPECT_EQ(asked, c.answers.size());
  ASSERT_GE(boxes_.size(), 1u);
  // Held open: in use; cut short: the disk is full.
  EXPECT_TRUE(AsksAbout(boxes_[0].text, target,
                        {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED, ERROR_DISK_FULL}));
  EXPECT_EQ(boxes_[0].caption, "Error Installing");
  EXPECT_TRUE(boxes_[0].has_abort && boxes_[0].has_retry && boxes_[0].has_ignore);
  EXPECT_EQ(ReadFile(inst_ + "\\first.txt"), "1");
  if (c.aborted) {
    EXPECT_EQ(rc, (int)kExitFailed);
    ASSERT_EQ(boxes_.size(), c.answers.size() + 1);
    EXPECT_EQ(boxes_.back().text, "Installation aborted\n\n(Installation failed)");
    EXPECT_EQ(boxes_.back().caption, "Answers");
    EXPECT_TRUE(boxes_.back().has_ok);
    EXPECT_FALSE(boxes_.back().has_retry);
    EXPECT_EQ(ReadFile(inst_ + "\\third.txt"), kMissing);
  } else {
    EXPECT_EQ(rc, quib_test::kRunnerReturned);
    EXPECT_EQ(boxes_.size(), c.answers.size());
    EXPECT_EQ(ReadFile(inst_ + "\\third.txt"), "3");
  }
  const std::string got = ReadFile(target);
  if (c.placed) {
    EXPECT_EQ(got, second);
  } else if (c.cause == kHeldOpen) {
    EXPECT_EQ(got, "locked");  // the holder's bytes, untouched
  } else {
    EXPECT_EQ(got, kMissing);  // the short file was taken away
  }
  if (c.cause == kHeldOpen) {
    // Post-install commands run after every answer but abort.
    EXPECT_EQ(quib_test::ReadRecord(records_, "after", c.aborted ? 3000 : 10000).found, !c.aborted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AbortRetryIgnoreTest,
    ::testing::Values(
        AnswerCase{"IgnoreSkipsTheFile", kHeldOpen, {IDIGNORE}, false, false, false},
        AnswerCase{"RetryAsksAgainWhileTheCauseStays",
                   kHeldOpen,
                   {IDRETRY, IDRETRY, IDIGNORE},
                   false,
                   false,
                   false},
        AnswerCase{
            "RetrySucceedsOnceTheCauseIsGone", kHeldOpen, {IDRETRY, IDRETRY}, true, true, false},
        AnswerCase{"AbortEndsTheRun", kHeldOpen, {IDABORT}, false, false, true},
        AnswerCase{"ShortWriteIgnoredLeavesNoFile", kShortWrite, {IDIGNORE}, false, false, false},
        AnswerCase{
            "ShortWriteRetriedFailsAgain", kShortWrite, {IDRETRY, IDIGNORE}, false, false, false},
        AnswerCase{"ShortWriteAborted", kShortWrite, {IDABORT}, false, false, true}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.what; });

// A file where a directory of the package belongs keeps the first file in
// it from being placed. Once the user has taken it away, the directory is
// made for whatever comes next: the retried file, or after Ignore the next
// file in that directory.
class BlockedDirectoryTest : public InstallTest, public ::testing::WithParamInterface<int> {};

TEST_P(BlockedDirectoryTest, IsMadeOnceTheWayIsClear) {
  const int answer = GetParam();
  PackageSpec spec;
  spec.files = {{"sub\\a.txt", "a"}, {"sub\\b.txt", "b"}};
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  const std::string blocker = inst_ + "\\sub";
  quib_test::WriteFile(blocker, "in the way");
  EXPECT_EQ(Install(spec,
                    [&](const Box& box) {
                      if (box.caption != "Error Installing") return IDOK;
                      // A second question means the way is still blocked.
                      if (!DeleteFileA(blocker.c_str())) return IDABORT;
                      return answer;
                    }),
            quib_test::kRunnerReturned);
  ASSERT_EQ(boxes_.size(), 1u);
  // A file stands where the directory belongs.
  EXPECT_TRUE(AsksAbout(boxes_[0].text, inst_ + "\\sub\\a.txt",
                        {ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED}));
  EXPECT_EQ(ReadFile(inst_ + "\\sub\\a.txt"), answer == IDRETRY ? "a" : kMissing);
  EXPECT_EQ(ReadFile(inst_ + "\\sub\\b.txt"), "b");
}

INSTANTIATE_TEST_SUITE_P(Answers, BlockedDirectoryTest, ::testing::Values(IDRETRY, IDIGNORE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == IDRETRY ? "Retry" : "Ignore";
                         });

TEST_F(InstallTest, TargetPathTooLongForTheDirectoryBuffersIsNotWritten) {
  // 259 characters stored; more than 259 once $INSTDIR is expanded.
  const std::string long_dir = std::string(200, 'l');
  PackageSpec spec;
  spec.files = {{"$INSTDIR" + long_dir + "\\" + std::string(50, 'm'), "x"}, {"ok.txt", "ok"}};
  EXPECT_EQ(Install(spec, [](const Box&) { return IDIGNORE; }), quib_test::kRunnerReturned);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Error Installing");
  EXPECT_TRUE(AsksAbout(boxes_[0].text, inst_ + "\\" + long_dir + "\\" + std::string(50, 'm'),
                        {ERROR_FILENAME_EXCED_RANGE}));
  EXPECT_EQ(ReadFile(inst_ + "\\ok.txt"), "ok");
  // Its directory was not made either.
  EXPECT_EQ(GetFileAttributesA((inst_ + "\\" + long_dir).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quib
