#include "maker/package_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "format/package_writer.h"
#include "format/text_field.h"
#include "maker/file_table.h"
#include "maker/script_reader.h"
#include "tests/maker_fixture.h"
#include "tests/test_util.h"

namespace quib {
namespace {

namespace fs = std::filesystem;
using quib_test::U32At;

class WritePackageTest : public quib_test::MakerTest {
 protected:
  // Writes the package and returns the file's bytes.
  std::string Write() {
    FILE* out = fopen("out.exe", "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(WritePackage(out, &settings_, &table_), 0);
    fclose(out);
    return quib_test::ReadFile("out.exe");
  }
  static std::string Field(const char* text, size_t width) {
    std::string f(text);
    f.resize(width, '\0');
    return f;
  }
};

TEST_F(WritePackageTest, WorkedExampleByteForByte) {
  SetField(settings_.name, sizeof(settings_.name), "Demo");
  SetField(settings_.text, sizeof(settings_.text), "Hi");
  SetField(settings_.default_dir, sizeof(settings_.default_dir), "C:\\Demo");
  testing::internal::CaptureStdout();
  AppendCommand(&settings_, "setup.exe", nullptr);
  testing::internal::GetCapturedStdout();
  const std::string content = "Hello, QUIB!\n";
  quib_test::WriteFile("a.txt", content);
  ASSERT_EQ(AddFile(&table_, "a.txt", ""), 0);
  const uint32_t c = (uint32_t)table_.entries[0].compressed_size;
  const std::string stream(reinterpret_cast<char*>(table_.entries[0].data), c);

  const std::string f = Write();
  ASSERT_EQ(f.size(), (kPackageOffset + 566) + c);
  EXPECT_EQ(f.substr(0, kPackageOffset),
            std::string(reinterpret_cast<const char*>(kStubImage), kPackageOffset));
  EXPECT_EQ(f.substr(kPackageOffset, 8), "QUIBFILE");
  EXPECT_EQ(f[(kPackageOffset + 8)], 'C');
  EXPECT_EQ(f.substr((kPackageOffset + 9), 260), Field("C:\\Demo", 260));
  EXPECT_EQ(f.substr((kPackageOffset + 269), 128), Field("Demo", 128));
  EXPECT_EQ(f.substr((kPackageOffset + 397), 128), Field("Hi", 128));
  EXPECT_EQ(U32At(f, (kPackageOffset + 525)), 0u);
  EXPECT_EQ(U32At(f, (kPackageOffset + 529)), 1u);
  EXPECT_EQ(U32At(f, (kPackageOffset + 533)), 6u);
  EXPECT_EQ(f.substr((kPackageOffset + 537), 6), std::string("a.txt", 6));
  EXPECT_EQ(U32At(f, (kPackageOffset + 543)), c);
  EXPECT_EQ(U32At(f, (kPackageOffset + 547)), (uint32_t)content.size());
  EXPECT_EQ(f.substr((kPackageOffset + 551), c), stream);
  EXPECT_EQ(
      quib_test::Inflate(reinterpret_cast<const unsigned char*>(f.data()) + (kPackageOffset + 551),
                         c, content.size()),
      content);
  EXPECT_EQ(U32At(f, (kPackageOffset + 551) + c), 11u);
  EXPECT_EQ(f.substr((kPackageOffset + 555) + c), std::string("|setup.exe", 11));
  // Every entry's data has been released by the writer.
  EXPECT_EQ(table_.entries[0].data, nullptr);
}

TEST_F(WritePackageTest, EmptyPackageHasNoPresenceFieldNoRecordsAndAnEmptyList) {
  settings_.silent = 1;
  const std::string f = Write();
  ASSERT_EQ(f.size(), kPackageOffset + 8 + 1 + 128 + 128 + 4 + 4 + 4 + 1);
  EXPECT_EQ(f[(kPackageOffset + 8)], '\0');
  EXPECT_EQ(f.substr((kPackageOffset + 9), 128), Field("none", 128));  // Name 9 bytes in
  EXPECT_EQ(f.substr((kPackageOffset + 137), 128), Field("none", 128));
  EXPECT_EQ(U32At(f, (kPackageOffset + 265)), 1u);  // silent
  EXPECT_EQ(U32At(f, (kPackageOffset + 269)), 0u);  // no files
  EXPECT_EQ(U32At(f, (kPackageOffset + 273)), 1u);  // command list length, right behind
  EXPECT_EQ(f.back(), '\0');
}

TEST_F(WritePackageTest, RecordsFollowEachOtherWithJoinedNames) {
  quib_test::WriteFile("one", "1");
  quib_test::WriteFile("zero", "");
  ASSERT_EQ(AddFile(&table_, "one", "sub\\dir\\"), 0);
  ASSERT_EQ(AddFile(&table_, "zero", ""), 0);
  const uint32_t c1 = (uint32_t)table_.entries[0].compressed_size;
  const uint32_t c2 = (uint32_t)table_.entries[1].compressed_size;
  const std::string f = Write();
  size_t at = kPackageOffset + 8 + 1 + 256 + 8;
  EXPECT_EQ(U32At(f, at), 12u);
  EXPECT_EQ(f.substr(at + 4, 12), std::string("sub\\dir\\one", 12));
  at += 4 + 12;
  EXPECT_EQ(U32At(f, at), c1);
  EXPECT_EQ(U32At(f, at + 4), 1u);
  at += 8 + c1;
  EXPECT_EQ(U32At(f, at), 5u);
  EXPECT_EQ(f.substr(at + 4, 5), std::string("zero", 5));
  EXPECT_EQ(U32At(f, at + 9), c2);
  EXPECT_GT(c2, 0u);
  EXPECT_EQ(U32At(f, at + 13), 0u);
  EXPECT_EQ(quib_test::Inflate(reinterpret_cast<const unsigned char*>(f.data()) + at + 17, c2, 0),
            "");
  EXPECT_EQ(f.size(), at + 17 + c2 + 5);
}

TEST_F(WritePackageTest, AStreamThatRefusesTheBytesIsAFailedWrite) {
  quib_test::WriteFile("a", "aaaa");
  ASSERT_EQ(AddFile(&table_, "a", ""), 0);
  quib_test::WriteFile("readonly", "");
  FILE* out = fopen("readonly", "rb");  // a stream that cannot be written
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(WritePackage(out, &settings_, &table_), 1);
  fclose(out);
  EXPECT_EQ(table_.entries[0].data, nullptr);  // released all the same
}

}  // namespace
}  // namespace quib
