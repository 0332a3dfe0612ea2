#include "format/package_writer.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "format/text_field.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::U32At;

// Runs `write` on a new file; returns what it wrote, or "<failed>" when the
// writer reported a failure.
template <typename Write>
std::string Written(Write write) {
  static const std::string dir = quib_test::MakeTempDir();
  const std::string path = dir + "/out";
  FILE* out = fopen(path.c_str(), "wb");
  EXPECT_NE(out, nullptr);
  if (out == nullptr) return "<no stream>";
  const int result = write(out);
  fclose(out);
  return result == 0 ? quib_test::ReadFile(path) : "<failed>";
}

// `text` in a zero-padded field of `width` bytes.
std::string Field(const char* text, size_t width) {
  std::string f(text);
  f.resize(width, '\0');
  return f;
}

struct Fields {
  char default_dir[kPathFieldSize];
  char name[kTextFieldSize];
  char text[kTextFieldSize];
};

Fields MakeFields(const char* default_dir, const char* name, const char* text) {
  Fields f;
  SetField(f.default_dir, sizeof(f.default_dir), default_dir);
  SetField(f.name, sizeof(f.name), name);
  SetField(f.text, sizeof(f.text), text);
  return f;
}

const std::string kStub(reinterpret_cast<const char*>(kStubImage), kPackageOffset);

TEST(PackageHeadTest, WithADefaultDirectoryTheFieldFollowsThePresenceByte) {
  const Fields f = MakeFields("C:\\Demo", "Demo", "Hi");
  const std::string head = Written(
      [&](FILE* out) { return WritePackageHead(out, f.default_dir, f.name, f.text, 0, 1); });
  ASSERT_EQ(head.size(), kPackageOffset + 533);
  EXPECT_EQ(head.substr(0, kPackageOffset), kStub);
  EXPECT_EQ(head.substr(kPackageOffset, 8), "QUIBFILE");
  EXPECT_EQ(head[kPackageOffset + 8], 'C');
  EXPECT_EQ(head.substr(kPackageOffset + 9, 260), Field("C:\\Demo", 260));
  EXPECT_EQ(head.substr(kPackageOffset + 269, 128), Field("Demo", 128));
  EXPECT_EQ(head.substr(kPackageOffset + 397, 128), Field("Hi", 128));
  EXPECT_EQ(U32At(head, kPackageOffset + 525), 0u);
  EXPECT_EQ(U32At(head, kPackageOffset + 529), 1u);
}

TEST(PackageHeadTest, WithoutOneNameFollowsAZeroPresenceByte) {
  const Fields f = MakeFields("", "none", "none");
  const std::string head = Written(
      [&](FILE* out) { return WritePackageHead(out, f.default_dir, f.name, f.text, 1, 0); });
  ASSERT_EQ(head.size(), kPackageOffset + 273);
  EXPECT_EQ(head.substr(0, kPackageOffset), kStub);
  EXPECT_EQ(head[kPackageOffset + 8], '\0');
  EXPECT_EQ(head.substr(kPackageOffset + 9, 128), Field("none", 128));
  EXPECT_EQ(head.substr(kPackageOffset + 137, 128), Field("none", 128));
  EXPECT_EQ(U32At(head, kPackageOffset + 265), 1u);  // silent
  EXPECT_EQ(U32At(head, kPackageOffset + 269), 0u);  // no files
}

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
  EXPECT_EQ(record.substr(22), std::string(reinterpret_cast<const char*>(data), sizeof(data)));
}

TEST(CommandListTest, LengthCountsTheZeroByteThatEndsTheFile) {
  struct Case {
    std::string commands;
    std::string expected_text;
  };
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
    ASSERT_EQ(list.size(), 4 + c.expected_text.size() + 1) << c.commands.size();
    EXPECT_EQ(U32At(list, 0), (uint32_t)c.expected_text.size() + 1);
    EXPECT_EQ(list.substr(4), c.expected_text + std::string(1, '\0'));
  }
}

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
  const std::string dir = quib_test::MakeTempDir();
  const std::string path = dir + "/readonly";
  quib_test::WriteFile(path, "");
  FILE* out = fopen(path.c_str(), "rb");  // a stream that cannot be written
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(WriteU32(out, 1), 1);
  EXPECT_EQ(WritePackageHead(out, f.default_dir, f.name, f.text, 0, 0), 1);
  EXPECT_EQ(WriteFileRecord(out, "a", 1, 1, data), 1);
  EXPECT_EQ(WriteCommandList(out, ""), 1);
  fclose(out);
}

}  // namespace
}  // namespace quib
