// --list, --verify and --extract on both makers, the Linux maker and the
// Windows maker under Wine, which must print, return and write the same:
// on the shipped example, on packages of every size of file and field, on
// packages cut at every kind of field, on hostile stored names, and on
// files that are no QUIBfile of this maker.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "format/quib_format.h"
#include "tests/both_makers.h"
#include "tests/package_builder.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib::kPackageOffset;
using quib_test::BothMakersTest;
using quib_test::BuildPackage;
using quib_test::BuiltPackage;
using quib_test::kBanner;
using quib_test::LocaleExists;
using quib_test::ReadFile;
using quib_test::RunIn;
using quib_test::RunResult;
using quib_test::ScopedEnv;

// The files below `dir`, as "name=bytes" lines in sorted order; folders
// as "name/".
std::string TreeOf(const std::string& dir) {
  std::vector<std::string> lines;
  if (!fs::exists(dir)) return "<none>";
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // generic_string writes forward slashes between folders, so an expected tree is spelled with
    // "/" wherever the test runs.
    const std::string rel = fs::relative(e.path(), dir).generic_string();
    lines.push_back(e.is_directory() ? rel + "/" : rel + "=" + ReadFile(e.path().string()));
  }
  // Directory iteration has no defined order. The sort is by byte value, so capitals come before
  // small letters and a folder's own line, ending in "/", comes right before the files in it.
  std::sort(lines.begin(), lines.end());
  std::string tree;
  for (const std::string& l : lines) tree += l + "\n";
  return tree;
}

// Whether python3 reads `json` as JSON whose "files" hold the names
// `names`, joined by "|", and whose "name" is `name`.
bool JsonHolds(const std::string& dir, const std::string& json, const std::string& name,
               const std::string& names) {
  // The text goes through a file, so no quoting of it is needed on the command line. It is removed
  // again below, which leaves `dir` holding what the test put there.
  quib_test::WriteFile(dir + "/listing.json", json);
  const RunResult r = RunIn(
      dir, {"/usr/bin/env", "python3", "-c",
            "import json, sys\n"
            "d = json.load(open('listing.json', encoding='utf-8'))\n"
            "sys.stdout.write(d['name'] + '\\n' + '|'.join(f['name'] for f in d['files']))\n"});
  fs::remove(dir + "/listing.json");
  // These two expectations record what python3 really said. The returned bool lets the caller's
  // own EXPECT_TRUE fail too, which shows which listing was wrong.
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, name + "\n" + names);
  return r.exit_code == 0 && r.out == name + "\n" + names;
}

// The steps build on each other: the script makes demo.exe, the listing and the check read it, and
// the first extraction makes the folder out, which the later extractions find already filled.
TEST_F(BothMakersTest, TheShippedDemoListsVerifiesAndExtracts) {
  Fixture([](const std::string& dir) {
    fs::copy(std::string(QUIB_SOURCE_DIR) + "/examples", dir, fs::copy_options::recursive);
  });
  ASSERT_EQ(Run({"demo.qsc"}).exit_code, 0);
  const std::string demo = Linux("demo.exe");
  // The expected sizes are read out of the package just built and not written down here, so a
  // change in how well the data compress does not break the test.
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(demo);
  // This has to be an ASSERT, since sizes(0) to sizes(3) below index the records without a check.
  ASSERT_EQ(layout.records.size(), 4u);
  auto sizes = [&](size_t i) {
    return " (" + std::to_string(layout.records[i].compressed_size) + "/" +
           std::to_string(layout.records[i].uncompressed_size) + " bytes)\n";
  };
  uint64_t compressed = 0, uncompressed = 0;
  for (const quib_test::PackageRecord& r : layout.records) {
    compressed += r.compressed_size;
    uncompressed += r.uncompressed_size;
  }

  RunResult r = Run({"--list", "demo.exe"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "QUIBfile: \"demo.exe\"\n"
                       "Code page: 1252\n"
                       "Name: \"Demo Visualizer\"\n"
                       "Text: \"Installs the Demo Visualizer plug-in and two skins for Harbek.\"\n"
                       "DefaultDir: none\n"
                       "Silent: no\n"
                       "Number of files: 4\n"
                       "File 1: \"readme.txt\"" +
                       sizes(0) + "File 2: \"Plugins\\demovis.ini\"" + sizes(1) +
                       "File 3: \"Skins\\amber.skn\"" + sizes(2) + "File 4: \"Skins\\blue.skn\"" +
                       sizes(3) + "Compressed size: " + std::to_string(compressed) +
                       " bytes\nUncompressed size: " + std::to_string(uncompressed) +
                       " bytes\nNumber of commands: 1\n"
                       "Command 1: \"$WINDIR\\notepad.exe readme.txt\"\n");

  r = Run({"--list", "--json", "demo.exe"});
  EXPECT_EQ(r.exit_code, 0);
  // rfind with start position 0 can match only at the very beginning, so this asks for a prefix:
  // no banner may stand in front of the JSON.
  EXPECT_EQ(r.out.rfind("{\n  \"code_page\": 1252,\n", 0), 0u) << r.out;
  EXPECT_TRUE(JsonHolds(root_, r.out, "Demo Visualizer",
                        "readme.txt|Plugins\\demovis.ini|Skins\\amber.skn|Skins\\blue.skn"));

  // A listing that standard output refuses is no success.
  const RunResult full =
      RunIn(linux_dir_,
            {"/bin/sh", "-c", std::string(quib_test::kLinuxMaker) + " --list demo.exe >/dev/full"});
  // Every write to /dev/full fails for lack of space. The shell is there for the redirection, and
  // only the Linux maker runs here.
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.err, "Could not write the listing: No space left on device\n");

  r = Run({"--verify", "demo.exe"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string(kBanner) + "\"demo.exe\" is a whole QUIBfile: 4 files, " +
                       std::to_string(uncompressed) + " bytes in all\n");

  r = Run({"--extract", "demo.exe", "out"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Extracted file 2 (\"Plugins\\demovis.ini\") to \"Plugins/demovis.ini\" (" +
                       std::to_string(layout.records[1].uncompressed_size) + " bytes)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nExtracted 4 files into \"out\"\n"), std::string::npos) << r.out;
  const std::string src = std::string(QUIB_SOURCE_DIR) + "/examples/demo/";
  // The folder names come from the names stored in the package, "Plugins" and "Skins", while the
  // sources they are compared with lie in "plugins" and "skins". Comparing the whole tree also
  // catches a file that should not be there.
  EXPECT_EQ(TreeOf(linux_dir_ + "/out"),
            "Plugins/\nPlugins/demovis.ini=" + ReadFile(src + "plugins/demovis.ini") +
                "\nSkins/\nSkins/amber.skn=" + ReadFile(src + "skins/amber.skn") +
                "\nSkins/blue.skn=" + ReadFile(src + "skins/blue.skn") +
                "\nreadme.txt=" + ReadFile(src + "readme.txt") + "\n");

  // Again: what is there stays, unless it is to be replaced.
  File("out/readme.txt", "changed");
  // All four files are there from the first extraction, so none is written and the count is 0 of
  // 4. The changed readme.txt is the one that can show an overwrite, as the other three would look
  // the same either way.
  r = Run({"--extract", "demo.exe", "out"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("Not extracted: file 1 (\"readme.txt\"): \"readme.txt\" is there already "
                       "(--force replaces it)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nExtracted 0 of 4 files into \"out\"\n"), std::string::npos) << r.out;
  EXPECT_EQ(Linux("out/readme.txt"), "changed");
  r = Run({"--extract", "--force", "demo.exe", "out"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(Linux("out/readme.txt"), ReadFile(src + "readme.txt"));
}

TEST_F(BothMakersTest, FilesAndFieldsOfEverySize) {
  // The sizes run from no byte and one byte over the three around 65,536, where a 16-bit count
  // overflows, to 1 MiB of noise and a little over 3 MiB of repeating text. The noise and the text
  // differ in how well they compress.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.dat", ""},
      {"one.bin", "x"},
      {"p65535.bin", quib_test::NoiseBytes(65535, 5)},
      {"p65536.bin", quib_test::NoiseBytes(65536, 6)},
      {"p65537.bin", std::string(65537, 'r')},
      {"noise.bin", quib_test::NoiseBytes(1 << 20, 8)},
      {"text.txt",
       [] {
         std::string t;
         // Each piece ends in the length reached so far, so the text repeats without being one
         // single pattern. The loop stops at the first length of at least 3,145,728 bytes.
         while (t.size() < (3u << 20))
           t += "A line of text that repeats, " + std::to_string(t.size());
         return t;
       }()},
  };
  for (const auto& f : files) File("files/" + f.first, f.second);
  // A stored name of 259 characters: 4 folders of 50 and a name of 55.
  const std::string folder(50, 'd');
  // Four folders of 50 with three backslashes between them make 203 characters; one more backslash
  // and the name of 51 + 4 make 203 + 1 + 55 = 259.
  const std::string long_dir = folder + "\\" + folder + "\\" + folder + "\\" + folder;
  const std::string long_name = std::string(51, 'n') + ".txt";
  ASSERT_EQ(long_dir.size() + 1 + long_name.size(), 259u);
  File("long/" + long_name, "at the end of a long name");
  const std::string name(127, 'N'), text(127, 'T'), command(2078, 'c');
  // The order of the script lines matters: the seven files of files\* are added before SetOutPath
  // and so land at the top, while the long name is added after it. That makes the long name file
  // 8, the last one. The script names no output file, and the result is quib.exe.
  File("sizes.qsc", "Name " + name + "\nText " + text + "\nDefaultDir $PROGRAMFILES\\Sizes\n" +
                        "AddFile files\\*\nSetOutPath " + long_dir + "\nAddFile long\\" +
                        long_name + "\nExecFile " + command + "\nSilent\n");
  RunResult r = Run({"sizes.qsc"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  r = Run({"--verify", "quib.exe"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  r = Run({"--list", "quib.exe"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Name: \"" + name + "\"\nText: \"" + text +
                       "\"\nDefaultDir: \"$PROGRAMFILES\\Sizes\"\nSilent: yes\n"
                       "Number of files: 8\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("File 8: \"" + long_dir + "\\" + long_name + "\""), std::string::npos);
  EXPECT_NE(r.out.find("Number of commands: 1\nCommand 1: \"" + command + "\"\n"),
            std::string::npos);

  r = Run({"--extract", "quib.exe", "x"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  for (const auto& f : files) {
    // A plain EXPECT_TRUE on the comparison is used because EXPECT_EQ would print megabytes of
    // contents when it fails; the file's name is enough to find the case.
    EXPECT_TRUE(Linux("x/" + f.first) == f.second) << f.first;
  }
  // The stored name keeps its backslashes, but on the Linux side the extracted folders are real
  // ones, reached with slashes.
  std::string linux_long = long_dir;
  for (char& c : linux_long) {
    if (c == '\\') c = '/';
  }
  EXPECT_EQ(Linux("x/" + linux_long + "/" + long_name), "at the end of a long name");
}

// Every field of a package, with the words that name it when the package
// is cut inside it.
struct FieldCase {
  // The cut keeps the bytes in front of this offset, so the offset is also the length of the cut
  // file and the number in "it ends at byte".
  size_t offset;  // where the cut goes, a file offset
  std::string message;
};

// One good package is damaged in three ways: cut inside a field, cut inside a file's stream, and
// kept at full length with a changed byte or size. The damage is put in the second file, so a
// message must name the right file and an extraction that writes as it reads would leave the first
// file behind.
TEST_F(BothMakersTest, CutPackagesNameTheirField) {
  BuiltPackage spec;
  spec.name = "Cut";
  spec.default_dir = "C:\\Cut";
  spec.files = {{"a.txt", "first"}, {"sub\\b.bin", quib_test::NoiseBytes(2000, 4)}};
  spec.commands = "|a.txt";
  const std::string package = BuildPackage(spec);
  const quib_test::PackageLayout l = quib_test::ReadPackageLayout(package);
  const quib_test::PackageRecord& b = l.records[1];
  // The offsets come from the layout of the good package. In a file's record the name follows a
  // 4-byte length, so b.offset + 4 + 3 falls three characters into "sub\b.bin"; the two sizes are
  // 4 bytes each, so b.sizes + 1 is in the first and b.sizes + 5 in the second. Messages quote the
  // stored name only for cuts behind it, where it could be read whole.
  const std::vector<FieldCase> cuts = {
      {l.presence, "inside the byte in front of DefaultDir"},
      {l.default_dir + 100, "inside DefaultDir"},
      {l.name + 1, "inside Name"},
      {l.text + 127, "inside Text"},
      {l.silent + 2, "inside the silent flag"},
      {l.count + 3, "inside the number of files"},
      {b.offset + 1, "inside the name length of file 2"},
      {b.offset + 4 + 3, "inside the stored name of file 2"},
      {b.sizes + 1, "inside the compressed size of file 2 (\"sub\\b.bin\")"},
      {b.sizes + 5, "inside the uncompressed size of file 2 (\"sub\\b.bin\")"},
      {l.list_length + 2, "inside the command list's length"},
      {l.list + 3, "inside the command list"},
  };
  for (const FieldCase& c : cuts) {
    File("cut.exe", package.substr(0, c.offset));
    SCOPED_TRACE(c.message);
    const std::string message = "\"cut.exe\" is damaged: it ends at byte " +
                                std::to_string(c.offset) + ", " + c.message + "\n";
    RunResult r = Run({"--verify", "cut.exe"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kBanner + message);
    r = Run({"--extract", "cut.exe", "out"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kBanner + message);
    // The package is checked before the target folder is made, so a refused package leaves no
    // trace on disk.
    EXPECT_FALSE(fs::exists(linux_dir_ + "/out"));
  }
  // Inside a stream: its size asks for more than the file holds.
  File("cut.exe", package.substr(0, b.data + 100));
  // The cut leaves exactly 100 bytes of the stream, which must be longer than that for this
  // message to appear. The error gives the size as stored and the bytes that are really left.
  const std::string past =
      "\"cut.exe\" is damaged: the compressed size of file 2 (\"sub\\b.bin\") is " +
      std::to_string(b.compressed_size) + ", more than the 100 bytes behind it can hold\n";
  RunResult r = Run({"--list", "cut.exe"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, kBanner + past);
  // For programs, standard output holds JSON or nothing.
  r = Run({"--list", "--json", "cut.exe"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  // With --json the same message moves to standard error, and without the banner.
  EXPECT_EQ(r.err, past);

  // A damaged stream is found by --verify and --extract, not by --list.
  std::string damaged = package;
  // One flipped bit in the last byte of the stream leaves every length and offset as it was. The
  // listing, which does not inflate, therefore still succeeds.
  damaged[b.data + b.compressed_size - 1] ^= 0x10;
  File("damaged.exe", damaged);
  EXPECT_EQ(Run({"--list", "damaged.exe"}).exit_code, 0);
  r = Run({"--verify", "damaged.exe"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\"damaged.exe\" is damaged: the data of file 2 (\"sub\\b.bin\") do not "
                       "inflate\n");
  r = Run({"--extract", "damaged.exe", "out"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(fs::exists(linux_dir_ + "/out")) << "a damaged package wrote files";
  std::string longer = package;
  // b.sizes + 4 is the uncompressed size. The stream still inflates to 2000 bytes, so a stored
  // 1999 is exceeded by one byte.
  quib_test::SetU32(&longer, b.sizes + 4, 1999);
  File("longer.exe", longer);
  EXPECT_NE(
      Run({"--verify", "longer.exe"})
          .out.find("the data of file 2 (\"sub\\b.bin\") inflate to more than its 1999 bytes"),
      std::string::npos);
  // Now the stored size is one too large: the stream ends after 2000 bytes with one still owed,
  // which has a message of its own.
  quib_test::SetU32(&longer, b.sizes + 4, 2001);
  File("longer.exe", longer);
  EXPECT_NE(
      Run({"--verify", "longer.exe"})
          .out.find("the data of file 2 (\"sub\\b.bin\") inflate to 2000 bytes, not its 2001"),
      std::string::npos);
}

// The sweep covers each length from kPackageOffset, where no byte of package data is left, up to
// one byte short of the whole package. Here the two makers are started directly and not through
// Run, so that many can run at once, and the test compares their results itself.
TEST_F(BothMakersTest, EveryCutIsDamagedAlikeOnBoth) {
  BuiltPackage spec;
  spec.name = "Sweep";
  spec.text = "Every byte";
  spec.default_dir = "C:\\Sweep";
  spec.files = {
      {"one.txt", "first file"}, {"sub\\two.bin", quib_test::NoiseBytes(300, 3)}, {"empty", ""}};
  spec.commands = "|one.txt|two";
  const std::string package = BuildPackage(spec);
  // A few dozen runs of each maker at a time, each in a folder of its own.
  const size_t kAtOnce = 24;
  for (size_t first = kPackageOffset; first < package.size(); first += kAtOnce) {
    struct Running {
      size_t cut;
      std::string linux_dir, windows_dir;
      pid_t on_linux, on_windows;
    };
    std::vector<Running> running;
    // The second bound ends a batch and the first ends the sweep. With 50 lengths to try, the
    // batches hold 24, 24 and 2.
    for (size_t cut = first; cut < package.size() && cut < first + kAtOnce; ++cut) {
      // The slot number starts again at 0 in each batch, so the folders are used again and each
      // cut.exe is replaced. That works only because the loop below finishes every run of a batch
      // before the next batch begins.
      const std::string slot = "/s" + std::to_string(cut - first);
      Running run = {cut, linux_dir_ + slot, windows_dir_ + slot, 0, 0};
      for (const std::string& dir : {run.linux_dir, run.windows_dir}) {
        fs::create_directories(dir);
        quib_test::WriteFile(dir + "/cut.exe", package.substr(0, cut));
      }
      // StartIn hands back a process id without waiting for the result. The id and the folder must
      // be kept together, since FinishIn needs both.
      run.on_linux =
          quib_test::StartIn(run.linux_dir, quib_test::LinuxMakerArgs({"--verify", "cut.exe"}));
      run.on_windows =
          quib_test::StartIn(run.windows_dir, quib_test::WindowsMakerArgs({"--verify", "cut.exe"}));
      running.push_back(run);
    }
    for (const Running& run : running) {
      const RunResult on_linux = quib_test::FinishIn(run.on_linux, run.linux_dir);
      const RunResult on_windows = quib_test::FinishIn(run.on_windows, run.windows_dir);
      SCOPED_TRACE("cut at " + std::to_string(run.cut - kPackageOffset));
      EXPECT_EQ(on_linux.exit_code, 1);
      EXPECT_EQ(on_windows.exit_code, 1);
      EXPECT_EQ(on_linux.out, on_windows.out);
      // substr throws if it starts behind the end of the string, so the start is held to the
      // output's length. Output shorter than the banner then gives an empty text, which fails the
      // check below with a readable message.
      const std::string said = on_linux.out.substr(std::min(on_linux.out.size(), strlen(kBanner)));
      EXPECT_TRUE(said.rfind("\"cut.exe\" is damaged: ", 0) == 0 ||
                  said.rfind("\"cut.exe\" is not a QUIBfile: ", 0) == 0)
          << said;
      EXPECT_EQ(on_linux.err, "");
    }
  }
}

// The expected output is built from the table, in table order, and compared as a whole. A name
// that is refused must not stop the names after it, and the exit code is 1 because some files were
// left out.
TEST_F(BothMakersTest, HostileStoredNamesStayInTheFolder) {
  struct Case {
    const char* stored;
    const char* outcome;  // "to PATH", or the reason it is not extracted
  } cases[] = {
      {"good.txt", "to \"good.txt\""},
      {"..\\..\\evil.txt", "its stored name holds \"..\", the folder above"},
      {"a\\..\\..\\evil2.txt", "its stored name holds \"..\", the folder above"},
      {"$INSTDIR\\..\\evil3.txt", "its stored name holds \"..\", the folder above"},
      {"C:\\Windows\\system32\\x.dll", "to \"drive-C/Windows/system32/x.dll\""},
      {"d:y.txt", "to \"drive-D/y.txt\""},
      {"\\Temp\\root.txt", "to \"install-drive/Temp/root.txt\""},
      {"/etc/passwd", "to \"install-drive/etc/passwd\""},
      {"$SYSDIR\\sys.dll", "to \"$SYSDIR/sys.dll\""},
      {"$VISDIR\\Sub\\vis.dll", "to \"$VISDIR/Sub/vis.dll\""},
      {"Sub\\first.txt", "to \"Sub/first.txt\""},
      {"NUL", "its stored name holds \"NUL\", the name of a Windows device"},
      {"Sub\\nul.txt", "its stored name holds \"nul.txt\", the name of a Windows device"},
      {"COM1.log", "its stored name holds \"COM1.log\", the name of a Windows device"},
      {"JavaScript:alert(1).txt",
       "its stored name holds \":\", which Windows does not allow in a name"},
      {"a|b.txt", "its stored name holds \"|\", which Windows does not allow in a name"},
      {"bell\x07.txt", "its stored name holds \"\\x07\", which Windows does not allow in a name"},
      {"...\\x.txt", "its stored name holds \"...\", a name that Windows leaves empty"},
      {"", "its stored name names no file"},
      {"dots.txt. .", "to \"dots.txt\""},
      {"sub\\Inner.txt", "to \"sub/Inner.txt\""},  // into the folder Sub, made above
  };
  BuiltPackage spec;
  std::string names;
  for (const Case& c : cases) {
    // Each file's contents name the file, so a file written under the wrong path can be
    // recognized. It also fixes the size: "good.txt" gives 9 + 8 = 17 bytes.
    spec.files.push_back({c.stored, std::string("bytes of ") + c.stored});
    // The "|" inside the stored name "a|b.txt" does no harm, as JsonHolds joins the names from the
    // JSON in the same way before comparing.
    names += std::string(names.empty() ? "" : "|") + c.stored;
  }
  File("hostile.exe", BuildPackage(spec));

  RunResult r = Run({"--extract", "hostile.exe", "out"});
  EXPECT_EQ(r.exit_code, 1);
  std::string expected = kBanner;
  size_t extracted = 0;
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    std::string shown;
    for (const char* p = c.stored; *p != 0; ++p) {
      // The bell character, byte 7, is the one control character in the table, and the makers
      // print it as the four characters \x07.
      shown += *p == 7 ? std::string("\\x07") : std::string(1, *p);
    }
    const std::string ref = "file " + std::to_string(i + 1) + " (\"" + shown + "\")";
    // The outcome's first three characters choose the kind of line: "to " is a path, anything else
    // a reason. Of the 21 names 10 are extracted, so the last line reads "Extracted 10 of 21
    // files".
    if (strncmp(c.outcome, "to ", 3) == 0) {
      expected += "Extracted " + ref + " " + c.outcome + " (" +
                  std::to_string(strlen("bytes of ") + strlen(c.stored)) + " bytes)\n";
      ++extracted;
    } else {
      expected += "Not extracted: " + ref + ": " + c.outcome + "\n";
    }
  }
  expected += "Extracted " + std::to_string(extracted) + " of " +
              std::to_string(sizeof(cases) / sizeof(cases[0])) + " files into \"out\"\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(Linux("out/$SYSDIR/sys.dll"), "bytes of $SYSDIR\\sys.dll");
  // The message says "sub/Inner.txt", as stored, but the file must lie in the folder Sub that
  // "Sub\first.txt" made earlier. The order of those two cases in the table therefore matters.
  EXPECT_EQ(Linux("out/Sub/Inner.txt"), "bytes of sub\\Inner.txt");
  // Nothing but the two copies, and in each only the package and out/.
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(root_)) top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"linux", "windows"}));
  for (const std::string& dir : {linux_dir_, windows_dir_}) {
    std::vector<std::string> in;
    for (const auto& e : fs::directory_iterator(dir)) in.push_back(e.path().filename().string());
    std::sort(in.begin(), in.end());
    EXPECT_EQ(in, (std::vector<std::string>{"hostile.exe", "out"})) << dir;
  }

  // The listing shows every name, a control character escaped; as JSON,
  // every name as it is stored.
  r = Run({"--list", "hostile.exe"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find(": \"bell\\x07.txt\" ("), std::string::npos) << r.out;
  r = Run({"--list", "--json", "hostile.exe"});
  EXPECT_EQ(r.exit_code, 0);
  // This check writes its listing.json into the linux folder for a moment, so it comes after the
  // folders' contents have been compared.
  EXPECT_TRUE(JsonHolds(root_ + "/linux", r.out, "none", names));
}

// Two of the files are too short to reach the package data. The third, other.exe, comes out 4,000
// bytes longer than a good package, so it passes the size check and fails on the magic instead.
TEST_F(BothMakersTest, FilesThatAreNoQUIBfileOfThisMaker) {
  const std::string package = BuildPackage(BuiltPackage());
  File("notes.txt", "Just some notes.\n");
  const std::string stub =
      ReadFile(fs::path(quib_test::kWindowsMaker).parent_path().string() + "/quibstub.exe");
  File("installer.exe", stub);
  // The package of a maker whose installer is 15,872 bytes, with room behind
  // it for the package data at this maker's offset, whatever that is.
  File("other.exe", package.substr(0, 15872) + package.substr(kPackageOffset) +
                        std::string(kPackageOffset - 15872 + 4000, '\0'));
  const std::string at = std::to_string(kPackageOffset);
  struct Case {
    const char* file;
    std::string message;
  } cases[] = {
      {"notes.txt",
       "\"notes.txt\" is not a QUIBfile: it has 17 bytes, too few for package data "
       "at byte " +
           at + ", where this maker's QUIBfiles hold them\n"},
      {"installer.exe", "\"installer.exe\" is not a QUIBfile: it has " +
                            std::to_string(stub.size()) +
                            " bytes, too few for package data at byte " + at +
                            ", where this maker's QUIBfiles hold them\n"},
      {"other.exe",
       "\"other.exe\" is not a QUIBfile of this maker: it does not hold the magic \"QUIBFILE\" at "
       "byte " +
           at + ", where this maker's QUIBfiles begin their package data\n"},
  };
  for (const Case& c : cases) {
    for (const char* command : {"--list", "--verify"}) {
      const RunResult r = Run({command, c.file});
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.out, kBanner + c.message);
    }
    const RunResult r = Run({"--extract", c.file, "out"});
    EXPECT_EQ(r.out, kBanner + c.message);
    EXPECT_FALSE(fs::exists(linux_dir_ + "/out"));
  }
  const RunResult missing = Run({"--verify", "missing.exe"});
  EXPECT_EQ(missing.exit_code, 1);
  // A file that cannot be opened is reported on standard error, with only the banner on standard
  // output, unlike a file that opens but is no QUIBfile.
  EXPECT_EQ(missing.out, kBanner);
  // The two makers run in different folders, so the expected text holds "<cwd>" where a path would
  // differ between them.
  EXPECT_EQ(
      missing.err,
      "Can't open QUIBfile: No such file or directory\n"
      "Tried the QUIBfile \"missing.exe\" in the current directory \"<cwd>\": No such file or "
      "directory\n");
  Fixture([](const std::string& dir) { fs::create_directory(dir + "/folder.exe"); });
  // Only the beginning is compared: a folder in place of a file must be reported as "Permission
  // denied" by both makers.
  EXPECT_EQ(Run({"--list", "folder.exe"}).err.rfind("Can't open QUIBfile: Permission denied\n", 0),
            0u);
  // A folder to extract into that cannot be made.
  File("demo.exe", package);
  File("taken", "a file");
  const RunResult taken = Run({"--extract", "demo.exe", "taken"});
  EXPECT_EQ(taken.exit_code, 1);
  EXPECT_EQ(taken.err.rfind("Can't create folder: Not a directory\n", 0), 0u) << taken.err;
}

TEST_F(BothMakersTest, HelpAndUsageOfTheOptions) {
  const RunResult h = Run({"-h"});
  EXPECT_EQ(h.exit_code, 0);
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.out, h.out);
  for (const char* option : {"--list QUIBfile", "--json", "--verify QUIBfile",
                             "--extract QUIBfile DIR", "--force", "-h, --help", "--version"}) {
    // The line break and two spaces in front make sure the option begins its own line in the help
    // and is not just mentioned in some other text.
    EXPECT_NE(h.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  struct Case {
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {
      {{"--list"}, "Usage: smidquib --list [--json] QUIBfile\n"},
      {{"--verify", "a.exe", "b.exe"}, "Usage: smidquib --verify QUIBfile\n"},
      {{"--extract", "a.exe"}, "Usage: smidquib --extract [--force] QUIBfile DIR\n"},
      {{"--json", "setup.qsc"}, "Usage: smidquib QUIBscript.qsc\n"},
  };
  // Each case has too few or too many arguments for its option, or, for the last, --json without
  // --list, which gets the usage line for compiling a script.
  for (const Case& c : cases) {
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, c.usage + std::string("smidquib --help lists every option\n"));
  }
}

// The package holds bytes of a Windows code page, and the makers must show them as UTF-8 and write
// UTF-8 file names. Each case gives the same name as stored bytes, as listed text and as a path on
// disk.
TEST_F(BothMakersTest, TextsAndNamesOfTheLocalesCodePage) {
  struct Case {
    const char* locale;
    unsigned code_page;
    const char *name, *name_utf8;
    const char *stored, *stored_utf8, *path;
  } cases[] = {
      {"ru_RU.UTF-8", 1251, "\xCF\xEB\xE0\xE3\xE8\xED", "Плагин",
       "\xCF\xE0\xEF\xEA\xE0\\\xF4\xE0\xE9\xEB.txt", "Папка\\файл.txt", "Папка/файл.txt"},
      // A trail byte that is a backslash (ソ) splits no name.
      {"ja_JP.UTF-8", 932, "\x93\xFA\x96{\x8C\xEA", "日本語",
       "\x83\x5C\x83t\x83g\\\x93\xFA\x96{.txt", "ソフト\\日本.txt", "ソフト/日本.txt"},
  };
  for (const Case& c : cases) {
    if (!LocaleExists(c.locale)) {
      // A missing locale is a failure and not a quiet skip, but the loop goes on so that the other
      // locale is still tested.
      ADD_FAILURE() << c.locale << " is not installed: run tools/setup.sh";
      continue;
    }
    SCOPED_TRACE(c.locale);
    ScopedEnv locale("LC_ALL", c.locale);
    // QUIB_CODEPAGE can name the code page itself, as the end of this test shows, so a value from
    // outside must not decide these cases in place of the locale.
    ScopedEnv code_page("QUIB_CODEPAGE", nullptr);
    BuiltPackage spec;
    spec.name = c.name;
    // In the Japanese name the second byte of ソ is 0x5C, the code of a backslash. Splitting at
    // each such byte would cut that character in two; only the later 0x5C, behind the whole
    // characters, parts folder and file.
    spec.files = {{c.stored, "text"}};
    File("cp.exe", BuildPackage(spec));
    RunResult r = Run({"--list", "cp.exe"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("Code page: " + std::to_string(c.code_page) + "\nName: \"" + c.name_utf8 +
                         "\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(std::string("File 1: \"") + c.stored_utf8 + "\" ("), std::string::npos);
    r = Run({"--list", "--json", "cp.exe"});
    EXPECT_TRUE(JsonHolds(root_ + "/linux", r.out, c.name_utf8, c.stored_utf8));
    r = Run({"--extract", "cp.exe", "out"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(Linux(std::string("out/") + c.path), "text");
    // Both copies of the folder go, so the next locale extracts into a new one.
    fs::remove_all(linux_dir_ + "/out");
    fs::remove_all(windows_dir_ + "/out");
  }
  // The Linux maker reads the code page that QUIB_CODEPAGE names.
  ScopedEnv locale("LC_ALL", "C.UTF-8");
  ScopedEnv code_page("QUIB_CODEPAGE", "1251");
  BuiltPackage spec;
  // The same Russian bytes are used again, now under a locale that does not point to code page
  // 1251, so a right listing can come only from QUIB_CODEPAGE.
  spec.name = cases[0].name;
  File("cp.exe", BuildPackage(spec));
  const RunResult r = RunIn(linux_dir_, quib_test::LinuxMakerArgs({"--list", "cp.exe"}));
  EXPECT_NE(r.out.find("Code page: 1251\nName: \"Плагин\"\n"), std::string::npos) << r.out;
  // 65001 is the number Windows gives to UTF-8. It is refused before the package is looked at, so
  // standard output has the banner alone.
  ScopedEnv bad("QUIB_CODEPAGE", "65001");
  const RunResult refused = RunIn(linux_dir_, quib_test::LinuxMakerArgs({"--verify", "cp.exe"}));
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, kBanner);
  EXPECT_NE(refused.err.find("QUIB_CODEPAGE=65001 is not a code page"), std::string::npos);
}

}  // namespace
