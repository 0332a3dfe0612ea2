/*
 * Runs the package writer from end to end without touching the real disk, then takes the bytes
 * apart with the test package reader and compares them field by field. AddFile reads a file from
 * the in-memory disk and leaves its compressed data in `table_`; WritePackage then writes that
 * table after the settings and frees the data as it goes. A test must therefore copy what it needs
 * of an entry's data before it writes, and can write each table once. The last test hands
 * WritePackage a stream that refuses writes and looks at the result and the cleanup.
 */
#include "maker/package_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "format/package_writer.h"
#include "format/text_field.h"
#include "maker/file_table.h"
#include "maker/script_reader.h"
#include "tests/add_file.h"
#include "tests/maker_fixture.h"
#include "tests/memory_stream.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::AddFile;

using quib_test::PackageLayout;
using quib_test::PaddedField;
using quib_test::U32At;

// Files added from a disk held in memory, the package written to a stream
// in memory.
class WritePackageTest : public quib_test::MemoryMakerTest {
 protected:
  // Writes the package and returns its bytes.
  std::string Write() {
    // `held` outlives the stream: the bytes are fetched after fclose has ended the writing, and
    // copied into a string before FreeStreamBytes.
    quib_test::StreamBytes* held = nullptr;
    FILE* out = quib_test::OpenBytesToWrite(&held);
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return "";
    EXPECT_EQ(WritePackage(out, &settings_, &table_), 0);
    fclose(out);
    const std::string bytes = quib_test::WrittenBytes(held);
    quib_test::FreeStreamBytes(held);
    return bytes;
  }
};

TEST_F(WritePackageTest, WorkedExampleFieldByField) {
  SetField(settings_.name, sizeof(settings_.name), "Demo");
  SetField(settings_.text, sizeof(settings_.text), "Hi");
  SetField(settings_.default_dir, sizeof(settings_.default_dir), "C:\\Demo");
  // Whatever AppendCommand prints is captured and dropped.
  testing::internal::CaptureStdout();
  AppendCommand(&settings_, "setup.exe", nullptr);
  testing::internal::GetCapturedStdout();
  const std::string content = "Hello, QUIB!\n";
  files_.AddFile("a.txt", content);
  ASSERT_EQ(AddFile(&table_, disk_, "a.txt", ""), 0);
  // Copied now, because WritePackageEntry frees the data and sets the pointer to null.
  const uint32_t c = (uint32_t)table_.entries[0].compressed_size;
  const std::string stream(reinterpret_cast<char*>(table_.entries[0].data), c);

  const std::string f = Write();
  EXPECT_EQ(f.substr(0, kPackageOffset),
            std::string(reinterpret_cast<const char*>(kStubImage), kPackageOffset));
  const PackageLayout l = quib_test::ReadPackageLayout(f);
  ASSERT_TRUE(l.complete);
  // The presence byte is the first character of "C:\Demo", not a 0 or 1.
  EXPECT_EQ(f[l.presence], 'C');
  ASSERT_NE(l.default_dir, 0u);
  EXPECT_EQ(f.substr(l.default_dir, kPathFieldSize), PaddedField("C:\\Demo", kPathFieldSize));
  EXPECT_EQ(f.substr(l.name, kTextFieldSize), PaddedField("Demo", kTextFieldSize));
  EXPECT_EQ(f.substr(l.text, kTextFieldSize), PaddedField("Hi", kTextFieldSize));
  EXPECT_EQ(U32At(f, l.silent), 0u);
  EXPECT_EQ(U32At(f, l.count), 1u);
  ASSERT_EQ(l.records.size(), 1u);
  const quib_test::PackageRecord& r = l.records[0];
  // The stored length counts the terminating zero: 5 characters of "a.txt" and 1 make 6. The name
  // starts 4 bytes on, behind that length.
  EXPECT_EQ(U32At(f, r.offset), 6u);
  EXPECT_EQ(f.substr(r.offset + 4, 6), std::string("a.txt", 6));
  EXPECT_EQ(r.compressed_size, c);
  EXPECT_EQ(r.uncompressed_size, (uint32_t)content.size());
  // The compressed data goes out byte for byte; inflating it then shows that it really holds the
  // content.
  EXPECT_EQ(f.substr(r.data, c), stream);
  EXPECT_EQ(quib_test::InflatedRecord(f, r), content);
  // "|setup.exe" is 10 characters, and its zero byte makes 11. The substr runs to the end of the
  // package, so this also shows that nothing follows the list.
  EXPECT_EQ(U32At(f, l.list_length), 11u);
  EXPECT_EQ(f.substr(l.list), std::string("|setup.exe", 11));
  // Every entry's data has been released by the writer.
  EXPECT_EQ(table_.entries[0].data, nullptr);
}

TEST_F(WritePackageTest, EmptyPackageHasNoPresenceFieldNoRecordsAndAnEmptyList) {
  settings_.silent = 1;
  const std::string f = Write();
  const PackageLayout l = quib_test::ReadPackageLayout(f);
  ASSERT_TRUE(l.complete);
  EXPECT_EQ(f[l.presence], '\0');
  EXPECT_EQ(l.default_dir, 0u);
  // Name and text were left unset here, and are stored as "none" rather than as empty fields.
  EXPECT_EQ(f.substr(l.name, kTextFieldSize), PaddedField("none", kTextFieldSize));
  EXPECT_EQ(f.substr(l.text, kTextFieldSize), PaddedField("none", kTextFieldSize));
  EXPECT_EQ(U32At(f, l.silent), 1u);
  EXPECT_EQ(U32At(f, l.count), 0u);
  EXPECT_TRUE(l.records.empty());
  EXPECT_EQ(l.list_length, l.count + 4);  // the command list right behind
  // An empty list still holds its terminating zero, hence a length of 1.
  EXPECT_EQ(U32At(f, l.list_length), 1u);
  EXPECT_EQ(f.substr(l.list), std::string(1, '\0'));
}

TEST_F(WritePackageTest, RecordsFollowEachOtherWithJoinedNames) {
  files_.AddFile("one", "1");
  files_.AddFile("zero", "");
  ASSERT_EQ(AddFile(&table_, disk_, "one", "sub\\dir\\"), 0);
  ASSERT_EQ(AddFile(&table_, disk_, "zero", ""), 0);
  const uint32_t c1 = (uint32_t)table_.entries[0].compressed_size;
  const uint32_t c2 = (uint32_t)table_.entries[1].compressed_size;
  const std::string f = Write();
  const PackageLayout l = quib_test::ReadPackageLayout(f);
  ASSERT_TRUE(l.complete);
  ASSERT_EQ(l.records.size(), 2u);
  EXPECT_EQ(l.records[0].offset, l.count + 4);
  // "sub\dir\" and "one" join to 11 characters, 12 with the zero byte.
  EXPECT_EQ(U32At(f, l.records[0].offset), 12u);
  EXPECT_EQ(l.records[0].name, "sub\\dir\\one");
  EXPECT_EQ(l.records[0].compressed_size, c1);
  EXPECT_EQ(l.records[0].uncompressed_size, 1u);
  EXPECT_EQ(quib_test::InflatedRecord(f, l.records[0]), "1");
  // No padding between records: each starts where the one before ends.
  EXPECT_EQ(l.records[1].offset, l.records[0].end);
  EXPECT_EQ(U32At(f, l.records[1].offset), 5u);
  EXPECT_EQ(l.records[1].name, "zero");
  EXPECT_EQ(l.records[1].compressed_size, c2);
  // An empty file still has a compressed stream of some bytes, which inflates to nothing.
  EXPECT_GT(c2, 0u);
  EXPECT_EQ(l.records[1].uncompressed_size, 0u);
  EXPECT_EQ(quib_test::InflatedRecord(f, l.records[1]), "");
  EXPECT_EQ(l.list_length, l.records[1].end);
  EXPECT_EQ(l.commands, "");
}

TEST_F(WritePackageTest, AStreamThatRefusesTheBytesIsAFailedWrite) {
  files_.AddFile("a", "aaaa");
  ASSERT_EQ(AddFile(&table_, disk_, "a", ""), 0);
  quib_test::StreamBytes* held = nullptr;
  FILE* out = quib_test::OpenBytesToRead("", &held);  // a stream that cannot be written
  ASSERT_NE(out, nullptr);
  // Exactly 1 even when several steps fail, as their results are combined with |=.
  EXPECT_EQ(WritePackage(out, &settings_, &table_), 1);
  fclose(out);
  quib_test::FreeStreamBytes(held);
  EXPECT_EQ(table_.entries[0].data, nullptr);  // released all the same
}

}  // namespace
}  // namespace quib
