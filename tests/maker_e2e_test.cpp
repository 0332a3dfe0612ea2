// Runs the Linux maker and the Windows maker (under Wine) on the same
// scripts and files, and requires the same messages, exit codes and bytes
// from both; the Linux run's results are checked against what a package
// author is promised.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "format/quib_format.h"
#include "tests/both_makers.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace {

namespace fs = std::filesystem;
using quib::HeaderOffset;
using quib::kHeaderSize;
using quib::kPackageOffset;
using quib::kSilentOffset;
using quib::kU32Size;
using quib_test::BothMakersTest;
using quib_test::kBanner;
using quib_test::kLinuxMaker;
using quib_test::kWine;
using quib_test::ReadFile;
using quib_test::RunIn;
using quib_test::RunResult;
using quib_test::U32At;
using quib_test::WriteFile;

// A QUIBfile's file records, read back: stored name and inflated bytes.
struct Record {
  std::string name, bytes;
};

// The records of the whole package `f`, and its command list; fails the
// test when the package is not whole.
std::vector<Record> Records(const std::string& f, std::string* commands = nullptr) {
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(f);
  // An ASSERT needs a function that returns void, so a broken package is only noted as a failure
  // here, and the records that could be read are still returned.
  EXPECT_TRUE(layout.complete);
  std::vector<Record> records;
  for (const quib_test::PackageRecord& r : layout.records) {
    records.push_back({r.name, quib_test::InflatedRecord(f, r)});
  }
  if (commands != nullptr) *commands = layout.commands;
  return records;
}

TEST_F(BothMakersTest, AFullScriptGivesTheSameQUIBfile) {
  File("files/readme.txt", "Read me.\r\n");
  File("files/B.dll", quib_test::NoiseBytes(70000, 1));
  File("files/a.exe", quib_test::NoiseBytes(3000, 2) + std::string(5000, 'x'));
  File("files/empty.dat", "");
  File("files/skins/blue.skn", "blue");
  File("files/skins/Red.SKN", "red");
  File("setup.qsc",
       "# A package for the host application\r\n"
       "Name Demo Plugin\r\n"
       "Text Adds a plug-in.\r\n"
       "OutFile Demo.exe\r\n"
       "DefaultDir $PROGRAMFILES\\Demo\r\n"
       "  ; indented comment\r\n"
       "AddFile files\\*.*\r\n"
       "SetOutPath \\Skins\r\n"
       "addfile FILES\\SKINS\\*.skn\r\n"
       "ExecFile $SYSDIR\\regsvr32.exe /s $INSTDIR\\B.dll\r\n"
       "ExecFile readme.txt\r\n"
       "ExecFile bad|command\r\n"
       "Silent");
  const RunResult r = Run({"setup"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const std::string f = Linux("Demo.exe");
  EXPECT_NE(
      r.out.find("\nQUIBfile is " + std::to_string(f.size()) + " bytes!\n\nmakeQUIB succeeded\n"),
      std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.rfind(std::string(kBanner) + "Processing QUIBscript\n", 0), 0u);
  EXPECT_NE(r.out.find("Warning: post-install execute command can not have '|' in it.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n\nQUIB Statistics\n---------------------\nOutput File: \"Demo.exe\"\n"
                       "Name: \"Demo Plugin\"\nText: \"Adds a plug-in.\"\nNumber of files: 6\n"),
            std::string::npos)
      << r.out;

  std::string commands;
  const std::vector<Record> records = Records(f, &commands);
  ASSERT_EQ(records.size(), 6u);
  const char* expected[][2] = {
      {"a.exe", nullptr},          {"B.dll", nullptr},
      {"empty.dat", ""},           {"readme.txt", "Read me.\r\n"},
      {"Skins\\blue.skn", "blue"}, {"Skins\\Red.SKN", "red"},
  };
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(records[i].name, expected[i][0]);
    if (expected[i][1] != nullptr) {
      EXPECT_EQ(records[i].bytes, expected[i][1]);
    }
  }
  EXPECT_EQ(records[0].bytes, quib_test::NoiseBytes(3000, 2) + std::string(5000, 'x'));
  EXPECT_EQ(records[1].bytes, quib_test::NoiseBytes(70000, 1));
  EXPECT_EQ(commands, "|$SYSDIR\\regsvr32.exe /s $INSTDIR\\B.dll|readme.txt");
  EXPECT_EQ(U32At(f, kPackageOffset + HeaderOffset(true) + kSilentOffset), 1u);
}

TEST_F(BothMakersTest, TheShippedDemoBuilds) {
  Fixture([](const std::string& dir) {
    // The makers run in a copy of the examples, so demo.exe is written there and not into the
    // source tree.
    fs::copy(std::string(QUIB_SOURCE_DIR) + "/examples", dir, fs::copy_options::recursive);
  });
  const RunResult r = Run({"demo.qsc"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<Record> records = Records(Linux("demo.exe"));
  ASSERT_EQ(records.size(), 4u);
  // The names and their order are fixed here, so a change to the demo's script or files has to be
  // followed in this test.
  EXPECT_EQ(records[0].name, "readme.txt");
  EXPECT_EQ(records[0].bytes, ReadFile(std::string(QUIB_SOURCE_DIR) + "/examples/demo/readme.txt"));
  EXPECT_EQ(records[1].name, "Plugins\\demovis.ini");
  EXPECT_EQ(records[2].name, "Skins\\amber.skn");
  EXPECT_EQ(records[3].name, "Skins\\blue.skn");
}

TEST_F(BothMakersTest, ArgumentCountIsChecked) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.qsc", "b.qsc"}}) {
    const RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, kBanner);
    EXPECT_EQ(r.err, "Usage: smidquib QUIBscript.qsc\nsmidquib --help lists every option\n");
    EXPECT_TRUE(fs::is_empty(linux_dir_));
  }
}

TEST_F(BothMakersTest, ScriptNameFallsBackToTheQscExtension) {
  File("setup.qsc", "Name from setup.qsc\n");
  EXPECT_NE(Run({"setup"}).out.find("Name set to: \"from setup.qsc\"\n"), std::string::npos);
  // Both setup and setup.qsc exist from here on. The name as given is tried first, so the plain
  // file now wins over the one that the previous run found.
  File("setup", "Name from setup\n");
  EXPECT_NE(Run({"setup"}).out.find("Name set to: \"from setup\"\n"), std::string::npos);
  // a.qsc.qsc is the second try for a.qsc; the error is the second try's.
  File("a.qsc.qsc", "Name doubled\n");
  // No file is called a.qsc, and the extension is added although the name already ends with it.
  EXPECT_NE(Run({"a.qsc"}).out.find("Name set to: \"doubled\"\n"), std::string::npos);
  const RunResult missing = Run({"nothing"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, kBanner);
  // The two makers run in different directories, so the current directory appears as "<cwd>" in
  // the errors that are compared.
  EXPECT_EQ(missing.err,
            "Can't open QUIBscript: No such file or directory\n"
            "Tried the QUIBscript \"nothing\" in the current directory \"<cwd>\": No such file or "
            "directory\n"
            "Tried the QUIBscript \"nothing.qsc\" in the current directory \"<cwd>\": No such file "
            "or directory\n");
}

TEST_F(BothMakersTest, HelpAndVersionExitWithZero) {
  const RunResult version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, kBanner);
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind(std::string(kBanner) + "Usage: smidquib QUIBscript.qsc\n", 0), 0u);
  EXPECT_NE(help.out.find("smidquib -h | --help | --version\n"), std::string::npos) << help.out;
  EXPECT_TRUE(fs::is_empty(linux_dir_));
}

// Every failure keeps its message on standard output, and standard error
// tells what was tried and where.
TEST_F(BothMakersTest, FailuresSayWhatAndWhere) {
  File("files/a.txt", "a");
  struct Case {
    std::string script, out_tail, err;
  } cases[] = {
      {"AddFile nope.txt\n", "AddFile failed on line 1 (file not found)\n",
       "Tried the pattern \"nope.txt\" in the current directory \"<cwd>\": no file matches it\n"},
      {"Name x\nAddFile files/*.dll\n", "AddFile failed on line 2 (file not found)\n",
       "Tried the pattern \"files\\*.dll\" in the folder \"files\\\" of the current directory "
       "\"<cwd>\": no file matches it\n"},
      {"AddFile /nowhere-quib/*.dll\n", "AddFile failed on line 1 (file not found)\n",
       "Tried the pattern \"\\nowhere-quib\\*.dll\" in the folder \"\\nowhere-quib\\\": no file "
       "matches it\n"},
      {"AddFile " + std::string(260, 'x') + "\n", "AddFile failed on line 1 (file not found)\n",
       "Tried the pattern \"" + std::string(260, 'x') +
           "\" in the current directory \"<cwd>\": it is longer than 259 characters\n"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters because one of the scripts holds a pattern of 260.
    SCOPED_TRACE(c.script.substr(0, 40));
    File("s.qsc", c.script);
    const RunResult r = Run({"s.qsc"});
    EXPECT_EQ(r.exit_code, 1);
    const std::string tail = c.out_tail + "Aborting QUIB creation process\n";
    // Has to hold before the substr below: with a shorter output the unsigned difference would
    // wrap, and substr would throw instead of the test reporting a plain failure.
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    EXPECT_EQ(r.err, c.err);
  }
}

// A log that takes both streams, as a CI job's does, reads in order: each
// failure's line stands where it happened, and what explains it right
// behind it.
TEST_F(BothMakersTest, ALogOfBothStreamsReadsInOrder) {
  Fixture([](const std::string& dir) { fs::create_directory(dir + "/target"); });
  File("d/end ", "a name that only a POSIX volume holds");
  const std::string head = std::string(kBanner) + "Processing QUIBscript\n---------------------\n";
  struct Case {
    std::string script, log;
  } cases[] = {
      {"OutFile target\n",
       head + "Output file set to: \"target\"\n\n\nQUIB Statistics\n---------------------\n"
              "Output File: \"target\"\nName: \"none\"\nText: \"none\"\nNumber of files: 0\n"
              "Compressed size: 0 bytes\nUncompressed size: 0 bytes\n"
              "Can't open output file: Permission denied\n"
              "Tried the output file \"target\" in the current directory \"<cwd>\": Permission "
              "denied\n"},
      {"Name n\nAddFile d\\end*\n",
       head + "Name set to: \"n\"\nAddFile: No such file or directory\n"
              "Tried the file \"d\\end \" in the current directory \"<cwd>\": No such file or "
              "directory\nAddFile failed on line 2\nAborting QUIB creation process\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    File("s.qsc", c.script);
    const RunResult r = RunOneStream({"s.qsc"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.log);
  }
  const RunResult missing = RunOneStream({"nothing"});
  EXPECT_EQ(missing.out,
            std::string(kBanner) +
                "Can't open QUIBscript: No such file or directory\n"
                "Tried the QUIBscript \"nothing\" in the current directory \"<cwd>\": No such "
                "file or directory\n"
                "Tried the QUIBscript \"nothing.qsc\" in the current directory \"<cwd>\": No "
                "such file or directory\n");
}

// Path variables are upper case; one written in another case is installed
// as a folder of that name, so the maker warns of it.
TEST_F(BothMakersTest, APathVariableInAnotherCaseIsWarnedOf) {
  File("files/a.txt", "a");
  File("s.qsc",
       "SetOutPath $VisDir/Skins\nSetOutPath $VISDIR\\$dspDir$X\nAddFile files\\a.txt\n"
       "DefaultDir $Instdir\n");
  const RunResult r = Run({"s.qsc"});
  // The warnings do not stop the run: the package is still made, with the folders named as
  // written.
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Output path set to: \"$VisDir\\Skins\\\"\n"
                       "Warning: \"$VisDir\" on line 1 is not a path variable: path variables are "
                       "written in upper case, as \"$VISDIR\"\n"
                       "Output path set to: \"$VISDIR\\$dspDir$X\\\"\n"
                       "Warning: \"$dspDir\" on line 2 is not a path variable: path variables are "
                       "written in upper case, as \"$DSPDIR\"\n"
                       "Added file 1: \"a.txt\""),
            std::string::npos)
      << r.out;
  // The empty line directly after the message shows that DefaultDir gives no such warning, even
  // for $Instdir.
  EXPECT_NE(r.out.find("Default install directory set to: \"$Instdir\"\n\n"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(BothMakersTest, EmptyScriptWritesAPackageWithoutFiles) {
  File("empty.qsc", "# nothing but a comment\n\n   \n");
  const RunResult r = Run({"empty.qsc"});
  EXPECT_EQ(r.exit_code, 0);
  const std::string f = Linux("quib.exe");
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "Processing QUIBscript\n---------------------\n"
                       "\n\nQUIB Statistics\n---------------------\nOutput File: \"quib.exe\"\n"
                       "Name: \"none\"\nText: \"none\"\nNumber of files: 0\n"
                       "Compressed size: 0 bytes\nUncompressed size: 0 bytes\n"
                       "\nQUIBfile is " +
                       std::to_string(f.size()) +
                       " bytes!\n"
                       "\nmakeQUIB succeeded\n");
  // No record, and the command list of its zero byte alone.
  EXPECT_EQ(f.size(), kPackageOffset + HeaderOffset(false) + kHeaderSize + kU32Size + 1);
  EXPECT_TRUE(Records(f).empty());
}

TEST_F(BothMakersTest, AFailedScriptLeavesTheOutputFileUntouched) {
  File("out.exe", "precious");
  File("files/a.txt", "a");
  struct Case {
    const char* script;
    const char* tail;
  } cases[] = {
      {"OutFile out.exe\n\nBogus\n", "Invalid token on line 3\n"},
      {"OutFile out.exe\nAddFile files\\*.txt\nAddFile files\\nope.txt\n",
       "AddFile failed on line 3 (file not found)\n"},
      {"OutFile out.exe\nAddFile files/a.txt\nName x\1y\n", "Line 3 holds a NUL byte\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string script = c.script;
    // The scripts are C strings, which would end at a NUL, so a byte of value 1 holds its place
    // until the text is in a std::string.
    std::replace(script.begin(), script.end(), '\1', '\0');
    File("s.qsc", script);
    const RunResult r = Run({"s.qsc"});
    EXPECT_EQ(r.exit_code, 1);
    const std::string tail = std::string(c.tail) + "Aborting QUIB creation process\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
    // The statistics come after the last statement, so their absence shows that the run stopped
    // inside the script.
    EXPECT_EQ(r.out.find("QUIB Statistics"), std::string::npos);
    EXPECT_EQ(Linux("out.exe"), "precious");
  }
}

TEST_F(BothMakersTest, ScriptsAreReadAsWritten) {
  File("files/a.txt", "a");
  const std::string long_comment = "# " + std::string(4100, '#') + " Silent";
  struct Case {
    std::string script, tail;
    bool succeeds = false;
  } cases[] = {
      // CR line ends, as old Mac editors write them.
      {"Name CR\rAddFile files\\a.txt\rSilent\r",
       "Silent flag set.\n\n\nQUIB Statistics\n---------------------\nOutput File: \"quib.exe\"\n"
       "Name: \"CR\"\nText: \"none\"\nNumber of files: 1\n",
       true},
      {"Name mixed\r\n\rBogus\n", "Invalid token on line 3\nAborting QUIB creation process\n"},
      {"Name a\n" + long_comment + "\n",
       "Line 2 is longer than 4093 bytes\nAborting QUIB creation process\n"},
      {std::string("Name a\0b\n", 9), "Line 1 holds a NUL byte\nAborting QUIB creation process\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.script.substr(0, 40)));
    File("s.qsc", c.script);
    const RunResult r = Run({"s.qsc"});
    EXPECT_NE(r.out.find(c.tail), std::string::npos) << r.out;
    EXPECT_EQ(r.exit_code, c.succeeds ? 0 : 1);
  }
}

// A "/" is a directory separator wherever a script names a path, and is
// stored as the backslash at which the installer makes directories.
TEST_F(BothMakersTest, SlashesAreStoredAsBackslashesAndInstall) {
  File("files/skins/blue.skn", "blue");
  File("files/readme.txt", "readme");
  // The other folders come into being with the files placed in them; this one starts out empty and
  // has to be made by itself.
  Fixture([](const std::string& dir) { fs::create_directory(dir + "/out"); });
  // Wine maps drive Z: to the root of the Linux file system, so what is installed here can be read
  // back under root_.
  std::string inst = "Z:" + root_ + "/inst";
  // Silent lets the installer run to its end with nobody to operate the dialog.
  File("s.qsc",
       "Silent\nOutFile out/Setup.exe\nDefaultDir " + inst +
           "\nAddFile files/readme.txt\nSetOutPath Skins/Neon\nAddFile files/skins/*.skn\n");
  // Done after the script is written: the script keeps its slashes, while the expected message
  // shows the path with backslashes.
  std::replace(inst.begin(), inst.end(), '/', '\\');
  const RunResult r = Run({"s.qsc"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Output file set to: \"out\\Setup.exe\"\n"
                       "Default install directory set to: \"" +
                       inst + "\"\n"),
            std::string::npos)
      << r.out;
  const std::vector<Record> records = Records(Linux("out/Setup.exe"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "readme.txt");
  // Both the slash inside the SetOutPath and the one added between folder and file name are stored
  // as backslashes.
  EXPECT_EQ(records[1].name, "Skins\\Neon\\blue.skn");
  const RunResult installed = RunIn(root_, {kWine, linux_dir_ + "/out/Setup.exe"});
  EXPECT_EQ(installed.exit_code, 0);
  EXPECT_EQ(ReadFile(root_ + "/inst/Skins/Neon/blue.skn"), "blue");
  EXPECT_EQ(ReadFile(root_ + "/inst/readme.txt"), "readme");
}

// The QUIBfile is written beside the output and takes its place whole: an
// earlier output is replaced, a file that an earlier run may have left
// under the first temporary name stays, and nothing else is left behind.
TEST_F(BothMakersTest, TheNewQUIBfileReplacesTheOldOneWhole) {
  File("out/setup.exe", "an earlier QUIBfile");
  File("out/~qb0000.tmp", "not the maker's to remove");
  File("a.txt", "a");
  // The script spells the path in another case than the disk. It still has to find out/setup.exe,
  // and the list of names below shows that the old spelling is kept and no second file appears.
  File("s.qsc", "OutFile OUT\\Setup.exe\nAddFile a.txt\n");
  const RunResult r = Run({"s.qsc"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string f = Linux("out/setup.exe");
  EXPECT_NE(r.out.find("\nQUIBfile is " + std::to_string(f.size()) + " bytes!\n"),
            std::string::npos);
  ASSERT_EQ(Records(f).size(), 1u);
  // The first temporary name is taken, so the maker has to move on to another one instead of
  // overwriting this file.
  EXPECT_EQ(Linux("out/~qb0000.tmp"), "not the maker's to remove");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(linux_dir_ + "/out")) {
    names.push_back(e.path().filename().string());
  }
  // A directory iterator gives its entries in no particular order. Sorted, '~' comes after the
  // letters.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"setup.exe", "~qb0000.tmp"}));
}

TEST_F(BothMakersTest, AnOutputFileThatIsADirectoryCannotBeOpened) {
  Fixture([](const std::string& dir) { fs::create_directory(dir + "/target"); });
  File("s.qsc", "OutFile target\n");
  const RunResult r = Run({"s.qsc"});
  EXPECT_EQ(r.exit_code, 1);
  // The output file is opened only after the statistics are printed, so the failure appears on
  // standard error alone, without the line about aborting.
  EXPECT_NE(r.out.find("Uncompressed size: 0 bytes\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Aborting"), std::string::npos);
  // Both makers have to say "Permission denied", as Windows does for a directory, although Linux
  // itself reports "Is a directory" when one is opened for writing.
  EXPECT_EQ(r.err,
            "Can't open output file: Permission denied\n"
            "Tried the output file \"target\" in the current directory \"<cwd>\": Permission "
            "denied\n");
}

TEST_F(BothMakersTest, ManyFilesZeroByteFilesAndTheCommandLimit) {
  for (int i = 0; i < 40; ++i) {
    // Starting at 100 gives every name three digits, so the sorted order is the order of the
    // numbers. The sizes go round 0, 7 and 14 bytes, which makes every third file empty.
    File("many/f" + std::to_string(100 + i) + ".txt", std::string((size_t)(i % 3) * 7, 'z'));
  }
  // With a '|' before each, the two commands would take 2081 characters, more than the list can
  // hold.
  File("cmds.qsc", "ExecFile " + std::string(2078, 'c') + "\nExecFile x\n");
  File("many.qsc", "AddFile many\\*\n");
  const RunResult r = Run({"many.qsc"});
  EXPECT_EQ(r.exit_code, 0);
  // The names start at f100, so file n is f(99 + n), and the 33rd is f132.
  EXPECT_NE(r.out.find("Added file 33: \"f132.txt\""), std::string::npos);
  EXPECT_NE(r.out.find("Number of files: 40\n"), std::string::npos);
  // Read before the second run, whose script names no OutFile either and so writes quib.exe again.
  const std::vector<Record> records = Records(Linux("quib.exe"));
  ASSERT_EQ(records.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(records[i].bytes, std::string((size_t)(i % 3) * 7, 'z'));
  }
  const RunResult cmds = Run({"cmds"});
  EXPECT_NE(cmds.out.find("Warning: post-install execute command could not be added.\n"),
            std::string::npos);
}

TEST_F(BothMakersTest, FilesCompressedOnEveryCoreGiveWhatOneCoreGives) {
  // Enough files of enough bytes that every worker has several, with
  // statements between the AddFile lines.
  for (int i = 0; i < 150; ++i) {
    // Noise and a run of one letter in changing proportions give each file its own compression
    // time: file 0 is empty, and file 1 has 7919 bytes of noise and 331 of 'b'. Workers then
    // finish out of order, which must not show in the result.
    File("a/f" + std::to_string(1000 + i),
         quib_test::NoiseBytes((size_t)(i * 7919) % 30000, (uint32_t)i) +
             std::string((size_t)(i * 331) % 40000, (char)('a' + i % 26)));
  }
  // f10* matches 100 files, f11* the other 50 and * all 150, so 300 files are added before Bogus
  // fails the script. The messages between them have to keep their places, and the failure has to
  // come out the same on one core.
  File("many.qsc",
       "Name many\nAddFile a\\f10*\nSetOutPath two\nText between\nAddFile a\\f11*\n"
       "ExecFile x|y\nAddFile a\\*\nBogus\n");
  File("good.qsc", "AddFile a\\*\nSetOutPath b\nAddFile a\\f10*\nExecFile done\n");
  for (const char* script : {"many.qsc", "good.qsc"}) {
    SCOPED_TRACE(script);
    const RunResult all = Run({script});
    const std::string package = Linux("quib.exe");
    // Without this, a one-core run that wrote nothing would be compared with the package of the
    // run before it. For the failing script there is no file, which remove accepts.
    fs::remove(linux_dir_ + "/quib.exe");
    // taskset binds the maker to CPU 0, so all its work is done on a single core.
    const RunResult one = RunIn(linux_dir_, {"/usr/bin/taskset", "-c", "0", kLinuxMaker, script});
    EXPECT_EQ(one.exit_code, all.exit_code);
    EXPECT_EQ(one.out, all.out);
    // RunIn returns the directory as it is, while the errors from Run already have it replaced, so
    // it is replaced here before the comparison.
    EXPECT_EQ(quib_test::MarkCurrentDir(one.err, linux_dir_), all.err);
    // Compared inside EXPECT_TRUE so that a difference does not print two whole packages.
    EXPECT_TRUE(Linux("quib.exe") == package);
  }
  // This is the package of good.qsc from one core, the last one written: all 150 files, then the
  // 100 of f10* again under b.
  EXPECT_EQ(Records(Linux("quib.exe")).size(), 150u + 100u);
}

// The limit is on the whole stored name, folder and backslash included: 259 characters and a
// closing NUL fill the 260 of Windows' MAX_PATH.
TEST_F(BothMakersTest, StoredNamesOf259AreKeptAnd260Refused) {
  File("name.txt", "n");
  File("ok.qsc", "SetOutPath " + std::string(250, 'p') + "\nAddFile name.txt\n");   // 251 + 8
  File("bad.qsc", "SetOutPath " + std::string(251, 'p') + "\nAddFile name.txt\n");  // 252 + 8
  const RunResult ok = Run({"ok"});
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(Records(Linux("quib.exe"))[0].name, std::string(250, 'p') + "\\name.txt");
  const RunResult bad = Run({"bad"});
  EXPECT_EQ(bad.exit_code, 1);
  // Standard output gives only the line that failed; the reason, with the full stored name, is on
  // standard error.
  EXPECT_NE(bad.out.find("AddFile failed on line 2\nAborting QUIB creation process\n"),
            std::string::npos);
  EXPECT_EQ(bad.err,
            "Tried the file \"name.txt\" in the current directory \"<cwd>\": its stored "
            "name \"" +
                std::string(251, 'p') + "\\name.txt\" would be longer than 259 characters\n");
}

// The largest package that the makers take is one the installer can hold:
// a file just below the limit is made into the same QUIBfile by both
// makers, and installs; one byte beyond the limit both refuse, naming the
// file. The files are sparse and lie beside the compared trees, so that
// neither costs the disk or the comparison their size.
TEST_F(BothMakersTest, WhatTheMakersTakeTheInstallerInstalls) {
  // The compressed data and the largest file share the limit, so the file stays 1 MiB below it.
  // Its 511 MiB of zeros compress to far less than that.
  const uintmax_t largest = quib::kMaxInstallMemory - (1u << 20);
  WriteFile(root_ + "/big.bin", "");
  // resize_file needs an existing file, hence the empty one written first. The added length reads
  // as zeros.
  fs::resize_file(root_ + "/big.bin", largest);
  WriteFile(root_ + "/huge.bin", "");
  // One byte beyond the limit by itself, so it is refused however small its compressed data would
  // be.
  fs::resize_file(root_ + "/huge.bin", (uintmax_t)quib::kMaxInstallMemory + 1);

  // The makers run in folders directly under root_, so "..\" leads both of them to the same file.
  File("huge.qsc", "AddFile ..\\huge.bin\n");
  const RunResult huge = Run({"huge.qsc"});
  EXPECT_EQ(huge.exit_code, 1);
  // Compared whole, so the message has to name the file and the limit, and no line may report the
  // file as added.
  EXPECT_EQ(huge.out, std::string(kBanner) + "Processing QUIBscript\n---------------------\n" +
                          "AddFile: \"..\\huge.bin\" makes the package too large to install: its "
                          "compressed data and its largest file must fit in 512 MiB together\n"
                          "AddFile failed on line 1\nAborting QUIB creation process\n");

  std::string inst = "Z:" + root_ + "/inst";
  for (char& c : inst) {
    if (c == '/') c = '\\';
  }
  File("big.qsc", "Silent\nDefaultDir " + inst + "\nAddFile ..\\big.bin\n");
  const RunResult made = Run({"big.qsc"});
  ASSERT_EQ(made.exit_code, 0) << made.out;
  const RunResult installed = RunIn(root_, {kWine, linux_dir_ + "/quib.exe"});
  EXPECT_EQ(installed.exit_code, 0);
  const std::string placed = root_ + "/inst/big.bin";
  ASSERT_TRUE(fs::exists(placed));
  EXPECT_EQ(fs::file_size(placed), largest);
  FILE* f = fopen(placed.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The file is read in pieces of 1 MiB, so its 511 MiB are never in memory at once.
  std::string chunk(1 << 20, '\0');
  size_t zeros = 0, n = 0;
  while ((n = fread(&chunk[0], 1, chunk.size(), f)) > 0) {
    // Only the first n bytes are looked at, since a short read leaves bytes of the previous piece
    // behind them. The bytes that are not zero are subtracted from n.
    zeros += n - std::count_if(chunk.begin(), chunk.begin() + n, [](char c) { return c != 0; });
  }
  fclose(f);
  // Equal only if the file was read to its end and held nothing but zeros: a read error or a
  // single wrong byte makes the count too small.
  EXPECT_EQ(zeros, largest);
}

}  // namespace
