#include "stub/package_loader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <string>

#include "format/quib_format.h"
#include "tests/package_reader.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::MakePackage;
using quib_test::PackageLayout;
using quib_test::PackageSpec;
using quib_test::ReadPackageLayout;
using quib_test::U32At;

class PackageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quib_test::MakeTempDir(); }

  // Writes `bytes` as a file and loads it.
  int Load(const std::string& bytes) {
    // The counter gives each load a file of its own (p1.exe, p2.exe and so on), so a test can load
    // several variants without overwriting an earlier one.
    const std::string path = dir_ + "\\p" + std::to_string(++serial_) + ".exe";
    quib_test::WriteFile(path, bytes);
    return LoadPackage(path.c_str(), kPackageOffset);
  }

  // A package with a default install directory, two files and two commands.
  std::string Good() {
    PackageSpec spec;
    spec.name = "Demo";
    spec.text = "Hi there";
    spec.default_dir = "C:\\Demo";
    spec.silent = 1;
    spec.files = {{"a.txt", "hello"}, {"sub\\b.bin", quib_test::NoiseBytes(3000, 5)}};
    spec.commands = "|setup.exe /q|$SYSDIR\\x.exe";
    return MakePackage(spec, dir_);
  }

  std::string dir_;
  int serial_ = 0;
};

TEST_F(PackageLoaderTest, LoadsHeaderRecordsAndCommands) {
  const std::string f = Good();
  ASSERT_EQ(Load(f), kLoadOk);
  EXPECT_STREQ(g_package.default_dir, "C:\\Demo");
  EXPECT_STREQ(g_package.name, "Demo");
  EXPECT_STREQ(g_package.text, "Hi there");
  EXPECT_EQ(g_package.silent, 1);
  ASSERT_EQ(g_package.file_count, 2);
  ASSERT_NE(g_package.entries, nullptr);
  const PackageEntry& a = g_package.entries[0];
  const PackageEntry& b = g_package.entries[1];
  EXPECT_STREQ(a.name, "a.txt");
  // This name has 9 characters, so the check below adds 251 zero bytes to fill the 260-byte field.
  EXPECT_STREQ(b.name, "sub\\b.bin");
  // Every byte of the name field after the text is zero.
  EXPECT_EQ(std::string(b.name, sizeof(b.name)), std::string("sub\\b.bin").append(251, '\0'));
  // The loader keeps the file data compressed, so the test has to inflate it before comparing.
  EXPECT_EQ(quib_test::Inflate(a.compressed_data, a.compressed_size, a.uncompressed_size), "hello");
  EXPECT_EQ(quib_test::Inflate(b.compressed_data, b.compressed_size, b.uncompressed_size),
            quib_test::NoiseBytes(3000, 5));
  EXPECT_STREQ(g_package.commands, "|setup.exe /q|$SYSDIR\\x.exe");
}

TEST_F(PackageLoaderTest, PackageWithoutFilesOrDefaultDirectory) {
  PackageSpec spec;
  spec.silent = 0;
  const std::string f = MakePackage(spec, dir_);
  // Leftovers of an earlier load must not show through.
  ASSERT_EQ(Load(Good()), kLoadOk);
  // LoadPackage zeroes g_package before it reads, which is why the directory, the entries and the
  // commands of Good() are gone after this second load.
  ASSERT_EQ(Load(f), kLoadOk);
  EXPECT_STREQ(g_package.default_dir, "");
  EXPECT_STREQ(g_package.name, "Test Package");
  EXPECT_EQ(g_package.silent, 0);
  EXPECT_EQ(g_package.file_count, 0);
  EXPECT_EQ(g_package.entries, nullptr);
  EXPECT_STREQ(g_package.commands, "");
}

TEST_F(PackageLoaderTest, NumberOfFilesBelowOneOrTooLargeForMemory) {
  const std::string empty = MakePackage(PackageSpec(), dir_);
  const size_t count = ReadPackageLayout(empty).count;
  struct Case {
    uint32_t count;
    int expected;
  };
  const Case cases[] = {
      {0xFFFFFFFBu, kLoadOk},         // -5: no records, the list follows
      {0x7FFFFFFFu, kLoadBadRecord},  // the array would not fit in 32 bits
      {15000000u, kLoadBadRecord},    // 4 GB: fits in 32 bits, not in memory
  };
  for (const Case& c : cases) {
    std::string f = empty;
    // Only the count changes. The package has no records, so the command list's length directly
    // follows the count, and a count of -5 still finds it there.
    quib_test::PutU32(&f, count, c.count);
    EXPECT_EQ(Load(f), c.expected) << c.count;
    if (c.expected == kLoadOk) {
      EXPECT_EQ(g_package.entries, nullptr);
    }
  }
}

TEST_F(PackageLoaderTest, PresenceByteAndSilentFlagAreTakenAsAnyNonZeroValue) {
  std::string f = Good();
  f[kPackageOffset + kPresenceOffset] = 'X';  // not the directory's first character
  quib_test::PutU32(&f, kPackageOffset + HeaderOffset(true) + kSilentOffset, 2);
  ASSERT_EQ(Load(f), kLoadOk);
  EXPECT_STREQ(g_package.default_dir, "C:\\Demo");
  EXPECT_EQ(g_package.silent, 2);
}

TEST_F(PackageLoaderTest, MissingFileGivesOne) {
  EXPECT_EQ(LoadPackage((dir_ + "\\nothing.exe").c_str(), kPackageOffset), kLoadCannotOpen);
}

// The stub's own file by its wide name, in the long form that takes any
// path: on a drive, past 259 characters, in that form already, and on a
// network share (served by Wine from the prefix's dosdevices\unc folder).
TEST_F(PackageLoaderTest, OpenByLongNameOpensFullPathsOfAnyLength) {
  const char* prefix = getenv("WINEPREFIX");
  ASSERT_NE(prefix, nullptr) << "runs in a Wine prefix only";
  const std::wstring dir(dir_.begin(), dir_.end());
  std::wstring unc = L"Z:" + std::wstring(prefix, prefix + strlen(prefix)) + L"\\dosdevices\\unc";
  for (wchar_t& c : unc) {
    if (c == L'/') c = L'\\';
  }
  const std::wstring server = L"quib-long-" + std::to_wstring(GetCurrentProcessId());
  std::wstring deep = L"\\\\?\\" + dir;  // made in the long form
  for (int i = 0; i < 7; ++i) deep += L"\\" + std::wstring(39, L'x');
  ASSERT_GT(deep.size() - 4 + strlen("\\p.exe"), 259u);
  const struct {
    const char* what;
    std::wstring made;    // the folder as it is made, in the long form or on Z:
    std::wstring opened;  // and as it is opened
  } cases[] = {
      {"a drive, in a folder outside the ANSI code page", dir + L"\\\u0141ukasz",
       dir + L"\\\u0141ukasz"},
      {"past 259 characters", deep, deep.substr(4)},
      {"in the long form", L"\\\\?\\" + dir, L"\\\\?\\" + dir},
      {"a network share", unc + L"\\" + server + L"\\share", L"\\\\" + server + L"\\share"},
  };
  CreateDirectoryW(unc.c_str(), nullptr);
  CreateDirectoryW((unc + L"\\" + server).c_str(), nullptr);
  for (const auto& c : cases) {
    // The folder and its parents; those that exist stay.
    for (size_t at = 1; at <= c.made.size(); ++at) {
      if (at == c.made.size() || (c.made[at] == L'\\' && at > 7)) {
        CreateDirectoryW(c.made.substr(0, at).c_str(), nullptr);
      }
    }
    const HANDLE out = CreateFileW((c.made + L"\\p.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE) << c.what;
    DWORD n = 0;
    WriteFile(out, c.what, (DWORD)strlen(c.what), &n, nullptr);
    CloseHandle(out);
    // The name behind its room, and a mark before that which stays.
    std::wstring buffer = L"#" + std::wstring(kLongNameRoom, L'-') + c.opened + L"\\p.exe";
    const HANDLE in = OpenByLongName(&buffer[1 + kLongNameRoom]);
    ASSERT_NE(in, INVALID_HANDLE_VALUE) << c.what;
    char got[64] = "";
    ReadFile(in, got, sizeof(got) - 1, &n, nullptr);
    CloseHandle(in);
    EXPECT_STREQ(got, c.what);
    EXPECT_EQ(buffer[0], L'#') << c.what;
    DeleteFileW((c.made + L"\\p.exe").c_str());
  }
  RemoveDirectoryW((unc + L"\\" + server + L"\\share").c_str());
  RemoveDirectoryW((unc + L"\\" + server).c_str());
  std::wstring missing = L"------" + dir + L"\\missing.exe";
  EXPECT_EQ(OpenByLongName(&missing[kLongNameRoom]), INVALID_HANDLE_VALUE);
}

TEST_F(PackageLoaderTest, FileHeldOpenForWritingGivesOne) {
  const std::string path = dir_ + "\\held.exe";
  quib_test::WriteFile(path, Good());
  // This handle shares both reading and writing, so the refusal comes from LoadPackage's side: it
  // opens the file with FILE_SHARE_READ alone, which conflicts with a writer that is already
  // there. Once the handle is closed, the same path loads.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LoadPackage(path.c_str(), kPackageOffset), kLoadCannotOpen);
  CloseHandle(h);
  EXPECT_EQ(LoadPackage(path.c_str(), kPackageOffset), kLoadOk);
}

TEST_F(PackageLoaderTest, CutPackagesGiveTheCodeOfTheFieldThatEnds) {
  const std::string f = Good();
  const PackageLayout l = ReadPackageLayout(f);
  // A record is a 4-byte name length, the name with its zero byte, two 4-byte sizes and the zlib
  // stream. For sub\b.bin the length is 10, so the sizes start 14 bytes into the record and the
  // stream 22 bytes into it.
  const size_t name2 = l.records[1].offset + 4;
  const size_t n2 = U32At(f, l.records[1].offset);
  const size_t sizes2 = name2 + n2;
  const size_t stream2 = sizes2 + 8;
  struct Case {
    const char* where;
    size_t length;
    int expected;
  };
  // The cuts run in file order, and the expected code changes at two borders. Fewer than the 8
  // magic bytes mean no package; from there to the end of the last record the code is
  // kLoadBadRecord; from the command list's length onwards it is kLoadBadCommands.
  const Case cases[] = {
      {"bare stub image", kPackageOffset, kLoadNoPackage},
      {"inside the magic", kPackageOffset + 7, kLoadNoPackage},
      {"right after the magic", kPackageOffset + 8, kLoadBadRecord},
      {"inside the default install directory", l.default_dir + 100, kLoadBadRecord},
      {"inside Name", l.name + 3, kLoadBadRecord},
      {"inside Text", l.text + 50, kLoadBadRecord},
      {"inside the silent flag", l.silent + 2, kLoadBadRecord},
      {"right after the silent flag", l.count, kLoadBadRecord},
      {"inside the number of files", l.count + 1, kLoadBadRecord},
      {"before the first record", l.records[0].offset, kLoadBadRecord},
      {"inside a name length", l.records[1].offset + 2, kLoadBadRecord},
      {"inside a stored name", name2 + 3, kLoadBadRecord},
      {"inside a compressed size", sizes2 + 1, kLoadBadRecord},
      {"inside an uncompressed size", sizes2 + 6, kLoadBadRecord},
      {"inside a zlib stream", stream2 + 10, kLoadBadRecord},
      {"before the command list length", l.list_length, kLoadBadCommands},
      {"inside the command list length", l.list_length + 3, kLoadBadCommands},
      {"inside the command list", l.list + 6, kLoadBadCommands},
      {"one byte short of the command list's end", f.size() - 1, kLoadBadCommands},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(f.substr(0, c.length)), c.expected) << c.where;
  }
}

TEST_F(PackageLoaderTest, WrongMagicGivesTwo) {
  std::string f = Good();
  // Together with the first byte changed below, this last one of the eight shows that the
  // comparison covers both ends of the magic.
  f[kPackageOffset + 7] = 'f';  // case counts
  EXPECT_EQ(Load(f), kLoadNoPackage);
  f = Good();
  f[kPackageOffset] = 'X';
  EXPECT_EQ(Load(f), kLoadNoPackage);
}

TEST_F(PackageLoaderTest, HeaderTextsWithoutTheirZeroByteAreDamaged) {
  const std::string good = Good();
  const PackageLayout l = ReadPackageLayout(good);
  struct Case {
    const char* field;
    size_t offset, width;
  };
  const Case cases[] = {{"default install directory", l.default_dir, 260},
                        {"Name", l.name, 128},
                        {"Text", l.text, 128}};
  for (const Case& c : cases) {
    std::string f = good;
    // The replacement is as wide as the field, so the fields behind it keep their offsets and the
    // missing zero byte is the only damage.
    f.replace(c.offset, c.width, std::string(c.width, 'x'));
    EXPECT_EQ(Load(f), kLoadBadRecord) << c.field;
    // One zero byte at the field's end is enough.
    f[c.offset + c.width - 1] = 0;
    EXPECT_EQ(Load(f), kLoadOk) << c.field;
  }
}

// The two variable-length texts at their limits, each alone in its package,
// so that its length field is where the first file record would start: a
// stored name of 259 characters (length 260) and a command list of 2,079
// (length 2,080).
TEST_F(PackageLoaderTest, TextsAtTheirLimitNeedTheirZeroByteAndOneByteMoreIsDamaged) {
  struct Case {
    const char* what;
    PackageSpec spec;
    std::string text;
    uint32_t limit;  // the length field's largest value
    int damaged;     // LoadPackage's result for a text past its limit
    // Called after the load, because entries is null or points to another array until then.
    const char* (*loaded)();
  };
  // 250 + 1 + 8 = 259 characters, and 260 with the zero byte; the list below has 1 + 2078 = 2079,
  // and 2080 with its own.
  const std::string name = std::string(250, 'd') + "\\file.txt";
  const std::string list = "|" + std::string(2078, 'c');
  PackageSpec name_spec, list_spec;
  name_spec.files = {{name, "longest"}};
  list_spec.commands = list;
  const Case cases[] = {
      {"stored name", name_spec, name, kMaxNameLength, kLoadBadRecord,
       []() -> const char* { return g_package.entries[0].name; }},
      {"command list", list_spec, list, kMaxCommandListLength, kLoadBadCommands,
       []() -> const char* { return g_package.commands; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = MakePackage(c.spec, dir_);
    // The first record's name length, or the list length behind no records.
    const size_t length_field = ReadPackageLayout(f).count + 4;
    // Confirms that the text, zero byte included, sits exactly at the limit; otherwise the edits
    // below would not test the border.
    ASSERT_EQ(U32At(f, length_field), c.limit);
    ASSERT_EQ(Load(f), kLoadOk);
    EXPECT_EQ(std::string(c.loaded()), c.text);

    // The terminating zero byte of a full-width text turned into a character.
    std::string unterminated = f;
    // The text starts 4 bytes after its length field, so this is its last byte: for the name, byte
    // 259 counted from 0.
    unterminated[length_field + 4 + c.limit - 1] = 'x';
    EXPECT_EQ(Load(unterminated), c.damaged);

    // The text keeps its zero byte; one more byte follows it.
    std::string longer = f;
    // Length and contents grow together, to 261 for the name or 2081 for the list, so whatever
    // follows still lines up and only the excess length can cause the failure.
    quib_test::PutU32(&longer, length_field, c.limit + 1);
    longer.insert(length_field + 4 + c.limit, 1, '\0');
    EXPECT_EQ(Load(longer), c.damaged);
  }
}

}  // namespace
}  // namespace quib
