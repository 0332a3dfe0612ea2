// The listing of a package read back, as lines and as JSON.
#include "maker/package_listing.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "format/text_field.h"
#include "tests/memory_stream.h"
#include "tests/test_util.h"

namespace quib {
namespace {

// What `print` writes to a stream in memory.
template <typename Print>
std::string Printed(Print print) {
  quib_test::StreamBytes* held = nullptr;
  FILE* f = quib_test::OpenBytesToWrite(&held);
  EXPECT_NE(f, nullptr);
  // EXPECT_NE does not end the function, so a missing stream has to be caught before `print` uses
  // it.
  if (f == nullptr) return "<no stream>";
  print(f);
  // Closing flushes what stdio still buffers, so it must come before the bytes are read. `held`
  // outlives the stream and is freed after the copy is taken.
  fclose(f);
  const std::string printed = quib_test::WrittenBytes(held);
  quib_test::FreeStreamBytes(held);
  return printed;
}

TEST(NextCommandTest, PiecesBetweenSeparators) {
  struct Case {
    const char* list;
    const char* commands;  // the commands found, each followed by ";"
  } cases[] = {
      {"", ""},
      {"|", ""},
      {"|one", "one;"},
      {"|one|two words", "one;two words;"},
      {"||one|||two|", "one;two;"},
      {"first|second", "first;second;"},
      {"| |", " ;"},
  };
  for (const Case& c : cases) {
    char field[kCommandListSize];
    // The list goes into a field of full size because NextCommand takes kCommandListSize as its
    // bound. In "|one|two words" it finds start 1, length 3, then start 5, length 9; a lone space
    // between separators counts as a command.
    SetField(field, sizeof(field), c.list);
    std::string found;
    size_t at = 0, start = 0, length = 0;
    while (NextCommand(field, &at, &start, &length))
      found += std::string(field + start, length) + ";";
    EXPECT_EQ(found, c.commands) << c.list;
  }
}

// A package of two files and two commands, in memory.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memset(&package_, 0, sizeof(package_));
    // 0xE9 is "é" in code page 1252 and becomes C3 A9 in the UTF-8 output. The inner quotes and
    // the tab in the next field bring out how the two styles differ.
    SetField(package_.name, kTextFieldSize, "Caf\xE9 \"Plug-in\"");
    SetField(package_.text, kTextFieldSize, "Line\tone");
    SetField(package_.default_dir, kPathFieldSize, "$PROGRAMFILES\\Caf\xE9");
    // Neither 0 nor 1: any value but 0 has to read as silent.
    package_.silent = 2;
    memset(entries_, 0, sizeof(entries_));
    SetField(entries_[0].name, kPathFieldSize, "readme.txt");
    entries_[0].compressed_size = 10;
    entries_[0].uncompressed_size = 20;
    SetField(entries_[1].name, kPathFieldSize, "$VISDIR\\a.dll");
    // The largest 32-bit size, so the totals pass 32 bits: 10 + 4294967295 is 4294967305, where a
    // 32-bit sum would wrap to 9.
    entries_[1].compressed_size = 0xFFFFFFFFu;
    entries_[1].uncompressed_size = 0xFFFFFFFFu;
    package_.file_count = 2;
    // Points into the fixture itself, so entries and package live equally long.
    package_.entries = entries_;
    // The separator in front must not add an empty command: two are expected.
    SetField(package_.commands, kCommandListSize, "|$SYSDIR\\regsvr32.exe /s \"a.dll\"|readme.txt");
  }

  PackageSettings package_;
  PackageEntry entries_[2];
};

TEST_F(ListingTest, LinesForPeople) {
  // The plain style leaves inner quotes and backslashes as they are and shows the tab as \x09, so
  // these lines are meant for reading, not for parsing back.
  EXPECT_EQ(Printed([&](FILE* f) { PrintPackageListing(f, "x.exe", &package_, 1252); }),
            "QUIBfile: \"x.exe\"\n"
            "Code page: 1252\n"
            "Name: \"Caf\xC3\xA9 \"Plug-in\"\"\n"
            "Text: \"Line\\x09one\"\n"
            "DefaultDir: \"$PROGRAMFILES\\Caf\xC3\xA9\"\n"
            "Silent: yes\n"
            "Number of files: 2\n"
            "File 1: \"readme.txt\" (10/20 bytes)\n"
            "File 2: \"$VISDIR\\a.dll\" (4294967295/4294967295 bytes)\n"
            "Compressed size: 4294967305 bytes\n"
            "Uncompressed size: 4294967315 bytes\n"
            "Number of commands: 2\n"
            "Command 1: \"$SYSDIR\\regsvr32.exe /s \"a.dll\"\"\n"
            "Command 2: \"readme.txt\"\n");
}

TEST_F(ListingTest, JsonForPrograms) {
  EXPECT_EQ(Printed([&](FILE* f) { PrintPackageJson(f, &package_, 1252); }),
            "{\n"
            "  \"code_page\": 1252,\n"
            "  \"name\": \"Caf\xC3\xA9 \\\"Plug-in\\\"\",\n"
            "  \"text\": \"Line\\u0009one\",\n"
            "  \"default_dir\": \"$PROGRAMFILES\\\\Caf\xC3\xA9\",\n"
            "  \"silent\": true,\n"
            "  \"files\": [\n"
            "    {\"name\": \"readme.txt\", \"compressed_size\": 10, \"uncompressed_size\": 20},\n"
            "    {\"name\": \"$VISDIR\\\\a.dll\", \"compressed_size\": 4294967295, "
            "\"uncompressed_size\": 4294967295}\n"
            "  ],\n"
            "  \"compressed_size\": 4294967305,\n"
            "  \"uncompressed_size\": 4294967315,\n"
            "  \"commands\": [\n"
            "    \"$SYSDIR\\\\regsvr32.exe /s \\\"a.dll\\\"\",\n"
            "    \"readme.txt\"\n"
            "  ],\n"
            "  \"unconverted_bytes\": 0\n"
            "}\n");
}

TEST_F(ListingTest, AnEmptyPackage) {
  PackageSettings empty;
  // Zeroing leaves `entries` null, which is fine while the count is not positive: neither printer
  // then touches an entry.
  memset(&empty, 0, sizeof(empty));
  SetField(empty.name, kTextFieldSize, "none");
  SetField(empty.text, kTextFieldSize, "none");
  empty.file_count = -3;  // none, as the installer reads it
  EXPECT_EQ(Printed([&](FILE* f) { PrintPackageJson(f, &empty, 932); }),
            "{\n  \"code_page\": 932,\n  \"name\": \"none\",\n  \"text\": \"none\",\n"
            "  \"default_dir\": null,\n  \"silent\": false,\n  \"files\": [],\n"
            "  \"compressed_size\": 0,\n  \"uncompressed_size\": 0,\n  \"commands\": [],\n"
            "  \"unconverted_bytes\": 0\n}\n");
  // The lines are compared from DefaultDir on, where an empty package shows "none", "no" and
  // zeros.
  const std::string lines = Printed([&](FILE* f) { PrintPackageListing(f, "e.exe", &empty, 932); });
  EXPECT_NE(lines.find("DefaultDir: none\nSilent: no\nNumber of files: 0\nCompressed size: 0 "
                       "bytes\nUncompressed size: 0 bytes\nNumber of commands: 0\n"),
            std::string::npos)
      << lines;
  // Bytes that are no character are counted.
  SetField(empty.name, kTextFieldSize, "\x93");
  // In code page 932 both bytes are lead bytes that need a second one, and each ends its text
  // alone: one in the name and two here make 3. The separator's own value, 0x7C, could serve as a
  // second byte, but NextCommand splits the list by bytes before any text is converted, so it
  // never joins the 0x93 before it.
  SetField(empty.commands, kCommandListSize, "|\x93|\x81");
  EXPECT_NE(Printed([&](FILE* f) {
              PrintPackageJson(f, &empty, 932);
            }).find("\"unconverted_bytes\": 3\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quib
