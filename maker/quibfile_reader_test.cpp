// The reading of a QUIBfile back: the installer's result code for every
// cut of a package and for hostile fields, and the field that each names.
#include "maker/quibfile_reader.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "format/quib_format.h"
#include "tests/memory_stream.h"
#include "tests/package_builder.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::BuildPackage;
using quib_test::BuiltPackage;
using quib_test::PackageLayout;
using quib_test::SetU32;

// A package of every kind of field: DefaultDir, three files (one of them
// empty) and two commands.
BuiltPackage SweepPackage() {
  // Each kind of record is here: a plain name, a name with a folder, and a file without contents.
  // The tests rely on the order, since records[1] is "sub\two.bin", which messages call file 2,
  // and records[2] is "empty", file 3. A change to a string here moves the offsets, but the tests
  // take these from the layout and so follow.
  BuiltPackage p;
  p.name = "Sweep";
  p.text = "Every byte";
  p.default_dir = "C:\\Sweep";
  p.files = {
      {"one.txt", "first file"}, {"sub\\two.bin", quib_test::NoiseBytes(300, 3)}, {"empty", ""}};
  p.commands = "|one.txt|two";
  return p;
}

// One package and one fault serve every read of a test. Each Read replaces both, so checks on
// package_ and fault_, and a call of Message, must come before the next Read.
class QuibfileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quib_test::MakeTempDir();
    path_ = dir_ + "/test.exe";
    // The first Read calls ReleasePackage before anything was loaded, so the package must hold
    // zeros rather than indeterminate pointers by then.
    memset(&package_, 0, sizeof(package_));
  }
  // Frees what the last read left, whether it succeeded or stopped half way. It also runs after a
  // failed ASSERT, so tests need no release of their own.
  void TearDown() override { ReleasePackage(&package_); }

  // Reads `bytes` from a file as --list reads a QUIBfile.
  int Read(const std::string& bytes) {
    // The order matters: clearing first would lose the pointers to the blocks of the previous
    // read. The memset is still needed after it, because ReadQuibfile asks for a package that is
    // all zero, and the release promises only that no entries are left.
    ReleasePackage(&package_);
    memset(&package_, 0, sizeof(package_));
    quib_test::WriteFile(path_, bytes);
    return ReadQuibfile(path_.c_str(), &package_, &fault_);
  }

  // The line that reports the last fault.
  std::string Message() {
    quib_test::StreamBytes* held = nullptr;
    FILE* f = quib_test::OpenBytesToWrite(&held);
    EXPECT_NE(f, nullptr);
    if (f == nullptr) return "<no stream>";
    PrintPackageFault(f, "test.exe", &package_, &fault_, 1252);
    // Closing flushes what stdio still buffers, so the bytes are taken only after it. They are
    // copied into `message` before the memory behind the stream is freed.
    fclose(f);
    const std::string message = quib_test::WrittenBytes(held);
    quib_test::FreeStreamBytes(held);
    return message;
  }

  std::string dir_, path_;
  PackageSettings package_;
  PackageFault fault_;
};

// One field of a package and where it begins.
struct FieldAt {
  // For fields outside the records `file` is 0, the same value that the fault is expected to carry
  // there, so the sweep can compare it without a special case.
  size_t offset;
  int field;
  int32_t file;
};

// The fields of `package` in file order, from its layout.
std::vector<FieldAt> FieldsOf(const std::string& package) {
  // The list must ascend by offset, since the sweep takes the last entry that begins at or before
  // a cut. A field added to the format has to be entered at its place here.
  const PackageLayout l = quib_test::ReadPackageLayout(package);
  std::vector<FieldAt> fields = {{kPackageOffset, kFieldMagic, 0}, {l.presence, kFieldPresence, 0}};
  // An offset of 0 means that the package holds no DefaultDir: the presence byte is then followed
  // directly by Name.
  if (l.default_dir != 0) fields.push_back({l.default_dir, kFieldDefaultDir, 0});
  fields.push_back({l.name, kFieldName, 0});
  fields.push_back({l.text, kFieldText, 0});
  fields.push_back({l.silent, kFieldSilent, 0});
  fields.push_back({l.count, kFieldFileCount, 0});
  for (size_t i = 0; i < l.records.size(); ++i) {
    const quib_test::PackageRecord& r = l.records[i];
    const int32_t n = (int32_t)i;
    // A record is a 4-byte name length, the stored name, two 4-byte sizes and the data. Only the
    // name and the data vary in length, so the layout gives the offsets behind them as `sizes` and
    // `data`.
    fields.push_back({r.offset, kFieldNameLength, n});
    fields.push_back({r.offset + 4, kFieldStoredName, n});
    fields.push_back({r.sizes, kFieldCompressedSize, n});
    fields.push_back({r.sizes + 4, kFieldUncompressedSize, n});
    fields.push_back({r.data, kFieldData, n});
  }
  fields.push_back({l.list_length, kFieldListLength, 0});
  fields.push_back({l.list, kFieldCommands, 0});
  return fields;
}

// Cuts the package at every byte from the package offset on and compares the fault with the field
// that the layout puts there. The second round leaves DefaultDir out, which shifts every later
// field.
TEST_F(QuibfileReaderTest, EveryCutNamesTheFieldItEndsIn) {
  for (bool with_dir : {true, false}) {
    BuiltPackage spec = SweepPackage();
    if (!with_dir) spec.default_dir.clear();
    const std::string package = BuildPackage(spec);
    const PackageLayout layout = quib_test::ReadPackageLayout(package);
    ASSERT_TRUE(layout.complete);
    const std::vector<FieldAt> fields = FieldsOf(package);
    // The first byte behind the 4-byte number of files, where the records begin.
    const size_t records = layout.count + 4;
    for (size_t cut = kPackageOffset; cut < package.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut - kPackageOffset) +
                   (with_dir ? " with DefaultDir" : ""));
      // Ends at the last field that begins at or before the cut. A cut at r.sizes + 2 gives the
      // compressed size, while one at r.sizes + 4 gives the uncompressed size, of which no byte is
      // left. Where a field has no bytes, the next one begins at the same offset and wins.
      const FieldAt* in = &fields[0];
      for (const FieldAt& f : fields) {
        if (f.offset <= cut) in = &f;
      }
      // An ASSERT, because the fault tells something only when the reading failed; going on would
      // check leftovers.
      ASSERT_EQ(Read(package.substr(0, cut)), kQuibfileFaulty);
      if (cut < kPackageOffset + kMagicSize) {
        EXPECT_EQ(fault_.kind, kFaultNoPackage);
        EXPECT_EQ(fault_.value, cut);
        continue;
      }
      // The array of entries is refused where the rest could not hold
      // three records, and a stream's block where it could not hold the
      // stream: the parse fails there, with the result it would give.
      if (cut >= records && cut < records + 3 * 12) {
        EXPECT_EQ(fault_.kind, kFaultPastEnd);
        EXPECT_EQ(fault_.field, kFieldFileCount);
        EXPECT_EQ(fault_.value, 3u);
        EXPECT_EQ(fault_.limit, cut - records);
        EXPECT_EQ(fault_.at, layout.count);
      } else if (in->field == kFieldData) {
        const quib_test::PackageRecord& r = layout.records[in->file];
        EXPECT_EQ(fault_.kind, kFaultPastEnd);
        EXPECT_EQ(fault_.field, kFieldCompressedSize);
        EXPECT_EQ(fault_.file, in->file);
        EXPECT_EQ(fault_.value, r.compressed_size);
        EXPECT_EQ(fault_.limit, cut - r.data);
        EXPECT_EQ(fault_.at, r.sizes);
      } else {
        EXPECT_EQ(fault_.kind, kFaultCut);
        EXPECT_EQ(fault_.field, in->field);
        EXPECT_EQ(fault_.file, in->file);
        // For a cut, `at` is where the data end, not where the field begins.
        EXPECT_EQ(fault_.at, cut);
      }
    }
    ASSERT_EQ(Read(package), kQuibfileRead);
    EXPECT_STREQ(package_.name, "Sweep");
    // Without DefaultDir the field reads as an empty string.
    EXPECT_STREQ(package_.default_dir, with_dir ? "C:\\Sweep" : "");
    ASSERT_EQ(package_.file_count, 3);
    EXPECT_STREQ(package_.entries[1].name, "sub\\two.bin");
    EXPECT_EQ(package_.entries[1].uncompressed_size, 300u);
    EXPECT_STREQ(package_.commands, "|one.txt|two");
  }
}

TEST_F(QuibfileReaderTest, HostileFieldsAreNamed) {
  const std::string good = BuildPackage(SweepPackage());
  const PackageLayout l = quib_test::ReadPackageLayout(good);
  // The name length of the first record; its stored name begins 4 bytes further on.
  const size_t first = l.records[0].offset;
  std::string long_name = good;
  // A stored name of the full 260 bytes with no zero byte among them.
  {
    BuiltPackage spec = SweepPackage();
    // 259 characters and their zero fill the 260 bytes that a name may take. Overwriting byte 259,
    // the zero, leaves the length valid and only the terminator missing. `first` still holds in
    // this package, as only bytes behind it changed.
    spec.files[0].stored_name = std::string(259, 'n');
    long_name = BuildPackage(spec);
    long_name[first + 4 + 259] = 'n';
  }
  std::string list = BuildPackage(SweepPackage());
  {
    BuiltPackage spec = SweepPackage();
    // The same at the limit of the command list: 2079 characters and a zero make 2080 bytes. The
    // list is the last field, so its zero is the last byte of the package.
    spec.commands = std::string(2079, 'c');
    list = BuildPackage(spec);
    list[list.size() - 1] = 'c';
  }
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;  // a 32-bit value put at `offset`, or a byte 'x' for a text field
    bool is_text;
    int kind, field;
    // What the fault should hold. The loop skips `fault_value` for cuts and unterminated texts,
    // and `limit` for cuts, so the zeros in those rows are fillers.
    uint64_t fault_value, limit, at;
  } cases[] = {
      {"name length 261", first, 261, false, kFaultTooLarge, kFieldNameLength, 261, 260, first},
      {"name length 2^32-1", first, 0xFFFFFFFF, false, kFaultTooLarge, kFieldNameLength, 0xFFFFFFFF,
       260, first},
      {"compressed size 2^32-1", l.records[0].sizes, 0xFFFFFFFF, false, kFaultPastEnd,
       kFieldCompressedSize, 0xFFFFFFFF, good.size() - l.records[0].data, l.records[0].sizes},
      {"a million files", l.count, 1000000, false, kFaultPastEnd, kFieldFileCount, 1000000,
       good.size() - first, l.count},
      {"number of files 2^31-1", l.count, 0x7FFFFFFF, false, kFaultTooLarge, kFieldFileCount,
       0x7FFFFFFF, 0xFFFFFFFFu / sizeof(PackageEntry), l.count},
      {"list length 2081", l.list_length, 2081, false, kFaultTooLarge, kFieldListLength, 2081, 2080,
       l.list_length},
      {"list length longer than the rest", l.list_length, 2080, false, kFaultCut, kFieldCommands, 0,
       0, good.size()},
      {"Name without its zero", l.name, 'x', true, kFaultUnterminated, kFieldName, 0, 128, l.name},
      {"Text without its zero", l.text, 'x', true, kFaultUnterminated, kFieldText, 0, 128, l.text},
      {"DefaultDir without its zero", l.default_dir, 'x', true, kFaultUnterminated,
       kFieldDefaultDir, 0, 260, l.default_dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    if (c.is_text) {
      // The whole field is overwritten, since a zero byte left anywhere in it would end the text.
      const size_t width = c.field == kFieldDefaultDir ? kPathFieldSize : kTextFieldSize;
      bytes.replace(c.offset, width, width, 'x');
    } else {
      SetU32(&bytes, c.offset, c.value);
    }
    ASSERT_EQ(Read(bytes), kQuibfileFaulty);
    EXPECT_EQ(fault_.kind, c.kind);
    EXPECT_EQ(fault_.field, c.field);
    EXPECT_EQ(fault_.file, 0);
    if (c.kind != kFaultCut && c.kind != kFaultUnterminated) {
      EXPECT_EQ(fault_.value, c.fault_value);
    }
    if (c.kind != kFaultCut) {
      EXPECT_EQ(fault_.limit, c.limit);
    }
    EXPECT_EQ(fault_.at, c.at);
  }

  ASSERT_EQ(Read(long_name), kQuibfileFaulty);
  EXPECT_EQ(fault_.kind, kFaultUnterminated);
  EXPECT_EQ(fault_.field, kFieldStoredName);
  EXPECT_EQ(fault_.limit, 260u);
  EXPECT_EQ(fault_.at, first + 4);
  ASSERT_EQ(Read(list), kQuibfileFaulty);
  EXPECT_EQ(fault_.kind, kFaultUnterminated);
  EXPECT_EQ(fault_.field, kFieldCommands);
  EXPECT_EQ(fault_.limit, 2080u);

  // A number of files below zero means none, for the installer too.
  std::string negative = BuildPackage(BuiltPackage());
  // As a signed 32-bit number this is -2147483648. The reading must succeed without an array of
  // entries.
  SetU32(&negative, quib_test::ReadPackageLayout(negative).count, 0x80000000u);
  ASSERT_EQ(Read(negative), kQuibfileRead);
  EXPECT_EQ(package_.entries, nullptr);
}

TEST_F(QuibfileReaderTest, WhatIsNoQUIBfileOfThisMakerIsSaidSo) {
  const std::string good = BuildPackage(SweepPackage());
  // The package data where an installer of another size ends, and a
  // signature behind them, which reach past this maker's package offset.
  std::string elsewhere =
      good.substr(0, 15872) + good.substr(kPackageOffset) + std::string(4096, '\0');
  // Keeps the file long enough to have bytes at the package offset, however small the moved
  // package is. Otherwise it would be reported as too short and not for its missing magic.
  if (elsewhere.size() < kPackageOffset + 4096) elsewhere.resize(kPackageOffset + 4096, '\0');
  std::string other_magic = good;
  // Changes the last of the magic's eight bytes, so a comparison that stopped early would let it
  // pass.
  other_magic[kPackageOffset + 7] = 'F';
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"", "it has 0 bytes, too few"},
      {"plain text\n", "it has 11 bytes, too few"},
      {good.substr(0, kPackageOffset), "too few"},
      {good.substr(0, kPackageOffset + 7), "too few"},
      {elsewhere, "it does not hold the magic \"QUIBFILE\""},
      {other_magic, "it does not hold the magic \"QUIBFILE\""},
  };
  // All of these give the same kind of fault. Only the message tells a file that is too short from
  // one with other bytes at the offset, so the text is checked as well.
  for (const Case& c : cases) {
    ASSERT_EQ(Read(c.bytes), kQuibfileFaulty);
    EXPECT_EQ(fault_.kind, kFaultNoPackage);
    const std::string message = Message();
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find(" at byte " + std::to_string(kPackageOffset) + ", where this maker's"),
              std::string::npos)
        << message;
  }
  EXPECT_EQ(Read(good.substr(0, 100)), kQuibfileFaulty);
  EXPECT_EQ(Message(),
            "\"test.exe\" is not a QUIBfile: it has 100 bytes, too few for package data at byte " +
                std::to_string(kPackageOffset) + ", where this maker's QUIBfiles hold them\n");
  EXPECT_EQ(ReadQuibfile((dir_ + "/missing.exe").c_str(), &package_, &fault_), kQuibfileCannotOpen);
  // A folder is no file, on either platform.
  EXPECT_EQ(ReadQuibfile(dir_.c_str(), &package_, &fault_), kQuibfileCannotOpen);
}

TEST_F(QuibfileReaderTest, MessagesNameTheFieldAndTheFile) {
  const std::string good = BuildPackage(SweepPackage());
  const PackageLayout l = quib_test::ReadPackageLayout(good);
  // Two bytes into the 4-byte compressed size of the second record. Records count from 0 in the
  // layout and from 1 in messages, hence "file 2". Its name was read by then and is shown in
  // brackets; a cut inside the stored name itself leaves the number alone.
  const std::string at = std::to_string(l.records[1].sizes + 2);
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {good.substr(0, l.text + 5),
       "it ends at byte " + std::to_string(l.text + 5) + ", inside Text"},
      {good.substr(0, l.records[1].sizes + 2),
       "it ends at byte " + at + ", inside the compressed size of file 2 (\"sub\\two.bin\")"},
      {good.substr(0, l.records[1].offset + 6), "it ends at byte " +
                                                    std::to_string(l.records[1].offset + 6) +
                                                    ", inside the stored name of file 2"},
      {good.substr(0, l.list + 3),
       "it ends at byte " + std::to_string(l.list + 3) + ", inside the command list"},
      {good.substr(0, l.records[1].data + 10),
       "the compressed size of file 2 (\"sub\\two.bin\") is " +
           std::to_string(l.records[1].compressed_size) +
           ", more than the 10 bytes behind it can hold"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Read(c.bytes), kQuibfileFaulty);
    EXPECT_EQ(Message(), "\"test.exe\" is damaged: " + c.message + "\n");
  }
  std::string bytes = good;
  // 300 is above the 260 bytes of a name, so the reading stops before the name, and the message
  // has only the number of the file.
  SetU32(&bytes, l.records[2].offset, 300);
  ASSERT_EQ(Read(bytes), kQuibfileFaulty);
  EXPECT_EQ(Message(),
            "\"test.exe\" is damaged: the name length of file 3 is 300, more than 260\n");
  bytes = good;
  SetU32(&bytes, l.list_length, 9999);
  ASSERT_EQ(Read(bytes), kQuibfileFaulty);
  EXPECT_EQ(Message(),
            "\"test.exe\" is damaged: the command list's length is 9999, more than 2080\n");
  bytes = good;
  bytes.replace(l.name, kTextFieldSize, kTextFieldSize, 'N');
  ASSERT_EQ(Read(bytes), kQuibfileFaulty);
  EXPECT_EQ(Message(),
            "\"test.exe\" is damaged: Name fills its 128 bytes without a zero byte to end it\n");
}

}  // namespace
}  // namespace quib
