#include "format/package_writer.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "format/text_field.h"
#include "tests/memory_stream.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::PackageLayout;
using quib_test::PaddedField;
using quib_test::U32At;

// Runs `write` on a new stream in memory; returns what it wrote, or
// "<failed>" when the writer reported a failure.
template <typename Write>
std::string Written(Write write) {
  quib_test::StreamBytes* held = nullptr;
  FILE* out = quib_test::OpenBytesToWrite(&held);
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return "<no stream>";
  const int result = write(out);
  fclose(out);
  const std::string bytes = quib_test::WrittenBytes(held);
  quib_test::FreeStreamBytes(held);
  return result == 0 ? bytes : "<failed>";
}

// Buffers of the full field widths, because WritePackageHead copies whole fields and would read
// past a shorter string.
struct Fields {
  char default_dir[kPathFieldSize];
  char name[kTextFieldSize];
  char text[kTextFieldSize];
};

// SetField zero-fills what the text leaves over, so every byte of a field is known and can be
// compared.
Fields MakeFields(const char* default_dir, const char* name, const char* text) {
  Fields f;
  SetField(f.default_dir, sizeof(f.default_dir), default_dir);
  SetField(f.name, sizeof(f.name), name);
  SetField(f.text, sizeof(f.text), text);
  return f;
}

const std::string kStub(reinterpret_cast<const char*>(kStubImage), kPackageOffset);

// A whole package of the writers: the head, one record of `data` stored as
// "a.txt", and the command list "|setup.exe".
std::string WrittenPackage(const Fields& f, int32_t silent, const std::string& data) {
  char commands[kCommandListSize];
  SetField(commands, sizeof(commands), "|setup.exe");
  return Written([&](FILE* out) {
    return WritePackageHead(out, f.default_dir, f.name, f.text, silent, 1) |
           WriteFileRecord(out, "a.txt", (int32_t)data.size(), 13,
                           reinterpret_cast<const unsigned char*>(data.data())) |
           WriteCommandList(out, commands);
  });
}

// The offsets of the layout, written out once here: every other test reads
// packages through tests/package_reader, which these pin.
TEST(PackageHeadTest, WithADefaultDirectoryTheFieldFollowsThePresenceByte) {
  const Fields f = MakeFields("C:\\Demo", "Demo", "Hi");
  const std::string data = "\x78\x9c\x03\x00\x00\x00\x00\x01";
  const std::string package = WrittenPackage(f, 0, data);
  // 533 is the header with a directory: 8 magic + 1 presence + 260 + 128 + 128 + 4 silent + 4
  // count. The record adds 4 for the name length, 6 for "a.txt" with its zero byte and 8 for the
  // two sizes; the list adds 4 and 10 + 1.
  ASSERT_EQ(package.size(), kPackageOffset + 533 + 4 + 6 + 8 + data.size() + 4 + 11);
  EXPECT_EQ(package.substr(0, kPackageOffset), kStub);
  EXPECT_EQ(package.substr(kPackageOffset, 8), "QUIBFILE");
  const PackageLayout l = quib_test::ReadPackageLayout(package);
  ASSERT_TRUE(l.complete);
  EXPECT_EQ(l.presence, kPackageOffset + 8);
  EXPECT_EQ(l.default_dir, kPackageOffset + 9);
  EXPECT_EQ(l.name, kPackageOffset + 269);
  EXPECT_EQ(l.text, kPackageOffset + 397);
  EXPECT_EQ(l.silent, kPackageOffset + 525);
  EXPECT_EQ(l.count, kPackageOffset + 529);
  // Fatal, since the lines below index the first record.
  ASSERT_EQ(l.records.size(), 1u);
  EXPECT_EQ(l.records[0].offset, kPackageOffset + 533);
  EXPECT_EQ(l.records[0].data, kPackageOffset + 533 + 4 + 6 + 8);
  EXPECT_EQ(l.list_length, l.records[0].data + data.size());

  // The presence byte is the directory's own first character, not a fixed 1.
  EXPECT_EQ(package[l.presence], 'C');
  EXPECT_EQ(package.substr(l.default_dir, 260), PaddedField("C:\\Demo", 260));
  EXPECT_EQ(package.substr(l.name, 128), PaddedField("Demo", 128));
  EXPECT_EQ(package.substr(l.text, 128), PaddedField("Hi", 128));
  EXPECT_EQ(U32At(package, l.silent), 0u);
  EXPECT_EQ(U32At(package, l.count), 1u);
  EXPECT_EQ(l.records[0].name, "a.txt");
  EXPECT_EQ(package.substr(l.records[0].data, data.size()), data);
  EXPECT_EQ(l.commands, "|setup.exe");
}

TEST(PackageHeadTest, WithoutOneNameFollowsAZeroPresenceByte) {
  const Fields f = MakeFields("", "none", "none");
  const std::string package = WrittenPackage(f, 1, "x");
  const PackageLayout l = quib_test::ReadPackageLayout(package);
  ASSERT_TRUE(l.complete);
  EXPECT_EQ(package[kPackageOffset + 8], '\0');
  // Offset 0 lies in the stub image, so it can stand for a field that is absent.
  EXPECT_EQ(l.default_dir, 0u);
  EXPECT_EQ(l.name, kPackageOffset + 9);
  EXPECT_EQ(l.text, kPackageOffset + 137);
  EXPECT_EQ(l.silent, kPackageOffset + 265);
  EXPECT_EQ(l.count, kPackageOffset + 269);
  ASSERT_EQ(l.records.size(), 1u);
  // Without the 260-byte directory everything behind the presence byte moves down: 533 - 260 =
  // 273.
  EXPECT_EQ(l.records[0].offset, kPackageOffset + 273);
  EXPECT_EQ(package.substr(l.name, 128), PaddedField("none", 128));
  EXPECT_EQ(package.substr(l.text, 128), PaddedField("none", 128));
  EXPECT_EQ(U32At(package, l.silent), 1u);
  EXPECT_EQ(U32At(package, l.count), 1u);
}

// The two sizes differ, so swapping them would fail the test, and 70000 does not fit in 16 bits,
// so a narrower write would too. The offsets add up as 4 for the length, 10 for the name with its
// zero byte, then sizes at 14 and 18 and data at 22.
TEST(FileRecordTest, NameLengthCountsTheZeroByteAndTheCompressedSizeComesFirst) {
  const unsigned char data[] = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  const std::string record = Written([&](FILE* out) {
    return WriteFileRecord(out, "sub\\a.txt", (int32_t)sizeof(data), 70000, data);
  });
  ASSERT_EQ(record.size(), 4 + 10 + 8 + sizeof(data));
  EXPECT_EQ(U32At(record, 0), 10u);
  EXPECT_EQ(record.substr(4, 10), std::string("sub\\a.txt", 10));
  EXPECT_EQ(U32At(record, 14), (uint32_t)sizeof(data));
  EXPECT_EQ(U32At(record, 18), 70000u);
  // The data holds zero bytes, which shows that it is written by its given size and not as text.
  EXPECT_EQ(record.substr(22), std::string(reinterpret_cast<const char*>(data), sizeof(data)));
}

TEST(CommandListTest, LengthCountsTheZeroByteThatEndsTheFile) {
  struct Case {
    std::string commands;
    std::string expected_text;
  };
  // 2,079 characters are the most that fit beside the zero byte; the stored length is then exactly
  // 2,080.
  const std::string longest(kCommandListSize - 1, 'x');
  const Case cases[] = {
      {"", ""},
      {"|setup.exe", "|setup.exe"},
      {"|a|b c", "|a|b c"},
      {longest, longest},
  };
  for (const Case& c : cases) {
    char field[kCommandListSize];
    SetField(field, sizeof(field), c.commands.c_str());
    const std::string list = Written([&](FILE* out) { return WriteCommandList(out, field); });
    // The message prints the input's length, which tells the cases apart when one fails.
    ASSERT_EQ(list.size(), 4 + c.expected_text.size() + 1) << c.commands.size();
    EXPECT_EQ(U32At(list, 0), (uint32_t)c.expected_text.size() + 1);
    EXPECT_EQ(list.substr(4), c.expected_text + std::string(1, '\0'));
  }
}

// All 2,080 bytes are 'y', so the search for the end stops at 2,079 and the zero byte takes the
// place of the last 'y'. The stored length stays at 2,080, the limit for readers.
TEST(CommandListTest, AFieldWithoutItsZeroByteIsCutAtItsLastByte) {
  char field[kCommandListSize];
  for (char& c : field) c = 'y';
  const std::string list = Written([&](FILE* out) { return WriteCommandList(out, field); });
  EXPECT_EQ(U32At(list, 0), kCommandListSize);
  EXPECT_EQ(list.substr(4), std::string(kCommandListSize - 1, 'y') + std::string(1, '\0'));
}

TEST(WriteU32Test, IsLittleEndian) {
  const std::string bytes =
      Written([](FILE* out) { return WriteU32(out, 0x04030201u) | WriteU32(out, 0xFFFFFFFEu); });
  EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\xFE\xFF\xFF\xFF", 8));
}

TEST(PackageWriterTest, EveryWriterReportsAStreamThatRefusesTheBytes) {
  const Fields f = MakeFields("C:\\x", "n", "t");
  const unsigned char data[1] = {0};
  quib_test::StreamBytes* held = nullptr;
  FILE* out = quib_test::OpenBytesToRead("", &held);  // a stream that cannot be written
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(WriteU32(out, 1), 1);
  EXPECT_EQ(WritePackageHead(out, f.default_dir, f.name, f.text, 0, 0), 1);
  EXPECT_EQ(WriteFileRecord(out, "a", 1, 1, data), 1);
  EXPECT_EQ(WriteCommandList(out, ""), 1);
  fclose(out);
  quib_test::FreeStreamBytes(held);
}

// The readers take the four bytes of a field least significant first,
// whatever order the host keeps an integer's bytes in.
TEST(LittleEndianTest, FieldsHoldTheSameValueOnAnyHost) {
  const unsigned char bytes[kU32Size] = {0x01, 0x02, 0x03, 0x84};
  EXPECT_EQ(LoadU32(bytes), 0x84030201u);
  uint32_t stored = 0;
  memcpy(&stored, bytes, sizeof(stored));
  EXPECT_EQ(FromLittleEndian(stored), 0x84030201u);
}

}  // namespace
}  // namespace quib
