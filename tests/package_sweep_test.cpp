// A package made by the maker, cut at every byte offset of its package data
// and with every header field changed, always loads with one of the
// loader's result codes, on the real Win32 file API; the cut ones with the
// very code that the place of the cut calls for. And the installer itself,
// cut anywhere in its header or its command list, ends as damaged with
// nothing placed and nothing started.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "format/quib_format.h"
#include "format/text_field.h"
#include "stub/exit_codes.h"
#include "stub/package.h"
#include "stub/package_loader.h"
#include "tests/package_reader.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

class PackageSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quib_test::MakeTempDir();
    quib_test::PackageSpec spec;
    spec.name = "Sweep";
    spec.text = "Every byte";
    spec.default_dir = "C:\\Sweep";
    spec.files = {
        {"one.txt", "first file"}, {"sub\\two.bin", quib_test::NoiseBytes(300, 3)}, {"empty", ""}};
    spec.commands = "|one.txt|two";
    package_ = quib_test::MakePackage(spec, dir_);
    path_ = dir_ + "\\cut.exe";
  }

  // Loads `bytes` from a file, as the stub loads itself, and checks that
  // every text of the package settings ends inside its field.
  int Load(const std::string& bytes) {
    quib_test::WriteFile(path_, bytes);
    const int rc = LoadPackage(path_.c_str(), kPackageOffset);
    EXPECT_LT(BoundedLength(g_package.default_dir, kPathFieldSize), kPathFieldSize);
    EXPECT_LT(BoundedLength(g_package.name, kTextFieldSize), kTextFieldSize);
    EXPECT_LT(BoundedLength(g_package.text, kTextFieldSize), kTextFieldSize);
    EXPECT_LT(BoundedLength(g_package.commands, kCommandListSize), kCommandListSize);
    if (rc == 0) {
      for (int32_t i = 0; i < g_package.file_count; ++i) {
        EXPECT_LT(BoundedLength(g_package.entries[i].name, kPathFieldSize), kPathFieldSize);
      }
    }
    return rc;
  }

  std::string dir_, package_, path_;
};

TEST_F(PackageSweepTest, EveryCutGivesTheCodeOfItsPlace) {
  const size_t start = kPackageOffset;
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(package_);
  ASSERT_EQ(layout.records.size(), 3u);
  const size_t count_field = layout.count;
  const size_t records_end = layout.list_length;
  const size_t list = records_end + 4;  // first byte of the command list
  ASSERT_EQ(quib_test::U32At(package_, records_end), 13u);
  ASSERT_EQ(package_.size(), list + 13);

  for (size_t cut = start; cut < package_.size(); ++cut) {
    int expected;
    if (cut < start + kMagicSize) {
      expected = kLoadNoPackage;  // no magic
    } else if (cut < records_end) {
      expected = kLoadBadRecord;  // a header field or a record cut
    } else {
      expected = kLoadBadCommands;  // the list length or the list cut
    }
    (void)count_field;
    ASSERT_EQ(Load(package_.substr(0, cut)), expected) << "cut at " << cut - start;
  }
  ASSERT_EQ(Load(package_), kLoadOk);
  EXPECT_STREQ(g_package.commands, "|one.txt|two");
  ASSERT_EQ(Load(package_.substr(0, start + 100)), kLoadBadRecord);
}

TEST_F(PackageSweepTest, ChangedHeaderFieldsNeverGoPastAField) {
  const size_t start = kPackageOffset;
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(package_);
  const size_t header = start + HeaderOffset(layout.default_dir != 0);
  const size_t first = layout.records[0].offset;
  const size_t sizes = layout.records[0].sizes;
  struct Field {
    const char* what;
    size_t offset;
  } fields[] = {
      {"magic", start + kMagicOffset},
      {"presence", start + kPresenceOffset},
      {"default directory", start + kDefaultDirOffset},
      {"Name", header + kNameOffset},
      {"Text", header + kTextOffset},
      {"silent flag", header + kSilentOffset},
      {"number of files", header + kFileCountOffset},
      {"name length", first + kRecordNameLengthOffset},
      {"compressed size", sizes},
      {"uncompressed size", sizes + kUncompressedSizeOffset},
  };
  const uint32_t values[] = {0,          1,          7,          127,       128,        255,
                             260,        261,        2080,       2081,      0x7FFFFFFF, 0x80000000,
                             0xFFFFFFFE, 0xFFFFFFFF, 0x01010101, 0x5A5A5A5A};
  for (const Field& f : fields) {
    for (uint32_t v : values) {
      std::string changed = package_;
      quib_test::PutU32(&changed, f.offset, v);
      const int rc = Load(changed);
      EXPECT_GE(rc, kLoadOk) << f.what << " = " << v;
      EXPECT_LE(rc, kLoadBadCommands) << f.what << " = " << v;
      // The fields that decide a code on their own.
      if (f.offset == start && v != 0x42495551u) {
        EXPECT_EQ(rc, kLoadNoPackage) << v;
      }
      if (f.offset == first && v > kMaxNameLength) {
        EXPECT_EQ(rc, kLoadBadRecord) << v;
      }
    }
  }
  // The command list length, last of all: too long, or longer than the rest.
  const size_t list_length = package_.size() - 13 - 4;
  for (uint32_t v : {2081u, 0xFFFFFFFFu}) {
    std::string changed = package_;
    quib_test::PutU32(&changed, list_length, v);
    EXPECT_EQ(Load(changed), kLoadBadCommands) << v;
  }
  // A length that the data do not hold is a list cut short.
  std::string longer = package_;
  quib_test::PutU32(&longer, list_length, 2080);
  EXPECT_EQ(Load(longer), kLoadBadCommands);
  quib_test::PutU32(&longer, list_length, 14);
  EXPECT_EQ(Load(longer), kLoadBadCommands);
}

// The QUIBfile of a silent package whose command would record its start,
// cut at every byte of its header and of its command list, and run whole,
// unattended: each run ends with the exit code of a damaged package, places
// nothing and starts nothing.
TEST(InstallerSweepTest, EveryCutOfTheHeaderOrCommandListEndsAsDamaged) {
  const std::string dir = quib_test::MakeTempDir();
  const std::string inst = dir + "\\inst";
  const std::string records = dir + "\\records";
  ASSERT_TRUE(CreateDirectoryA(records.c_str(), nullptr));
  SetEnvironmentVariableA("QUIB_RECORD_DIR", records.c_str());
  quib_test::PackageSpec spec;
  spec.name = "Cut";
  spec.default_dir = inst;  // the header at its longest
  spec.silent = 1;
  spec.files = {{"a.txt", "placed"}};
  spec.commands = "|\"" + quib_test::ProgramDir() + "record_args.exe\" cut $INSTDIR";
  const std::string package = quib_test::MakePackage(spec, dir);
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(package);
  // The whole package installs and starts its command: the cuts below fail
  // for being cut, and for nothing else.
  const std::string whole = dir + "\\whole.exe";
  quib_test::WriteFile(whole, package);
  DWORD pid = 0;
  HANDLE process = quib_test::StartProcess("\"" + whole + "\" /quiet", "", &pid);
  ASSERT_NE(process, nullptr);
  ASSERT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  ASSERT_EQ(code, kExitInstalled);
  ASSERT_TRUE(quib_test::ReadRecord(records, "cut", 20000).found);
  ASSERT_TRUE(DeleteFileA((records + "\\cut.rec").c_str()));
  ASSERT_TRUE(DeleteFileA((inst + "\\a.txt").c_str()));
  ASSERT_TRUE(DeleteFileA((inst + "\\Uninstall Cut.exe").c_str()));
  // The command runs in the install directory: it may not have ended yet.
  bool removed = false;
  for (int i = 0; i < 200 && !(removed = RemoveDirectoryA(inst.c_str())); ++i) Sleep(50);
  ASSERT_TRUE(removed);

  // Every cut inside the header (magic to number of files) and inside the
  // command list (its length and its text, up to one byte short).
  std::vector<size_t> cuts;
  for (size_t cut = kPackageOffset + kMagicSize; cut < layout.records[0].offset; ++cut) {
    cuts.push_back(cut);
  }
  for (size_t cut = layout.list_length; cut < package.size(); ++cut) cuts.push_back(cut);
  // 525 bytes of header behind the magic; the length, the list, its zero.
  ASSERT_EQ(cuts.size(), 525u + 4 + spec.commands.size() + 1);
  // A few dozen installers at a time.
  const size_t kAtOnce = 24;
  for (size_t first = 0; first < cuts.size(); first += kAtOnce) {
    std::vector<std::pair<size_t, HANDLE>> running;
    for (size_t i = first; i < cuts.size() && i < first + kAtOnce; ++i) {
      const std::string path = dir + "\\cut" + std::to_string(i % kAtOnce) + ".exe";
      quib_test::WriteFile(path, package.substr(0, cuts[i]));
      running.push_back({cuts[i], quib_test::StartProcess("\"" + path + "\" /quiet", "", &pid)});
    }
    for (const auto& run : running) {
      ASSERT_NE(run.second, nullptr);
      ASSERT_EQ(WaitForSingleObject(run.second, 60000), WAIT_OBJECT_0);
      GetExitCodeProcess(run.second, &code);
      CloseHandle(run.second);
      EXPECT_EQ(code, kExitDamaged) << "cut at " << run.first - kPackageOffset;
    }
  }
  EXPECT_EQ(GetFileAttributesA(inst.c_str()), INVALID_FILE_ATTRIBUTES) << "a file was placed";
  EXPECT_EQ(quib_test::FileNames(records + "\\*.rec"), std::vector<std::string>{})
      << "a command was started";
}

}  // namespace
}  // namespace quib
