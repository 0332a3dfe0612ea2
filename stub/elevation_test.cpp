#include "stub/elevation.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "format/text_field.h"
#include "stub/command_line.h"
#include "stub/package.h"

namespace quib {
namespace {

// The arguments of the elevated run, read back as that run reads its
// command line, give it the directory and the log of this run, /passive
// when this run has it (not from the dialog, nor for a Silent package
// started without switches), and the mark that keeps it from asking again.
TEST(ElevatedArgumentsTest, TheElevatedRunReadsBackTheDirectoryTheLogAndItsMark) {
  const struct {
    const char* what;
    const char* dir;
    const char* log;
    int passive;
  } cases[] = {
      {"blanks, one backslash at the end", "C:\\Program Files (x86)\\Harbek\\",
       "C:\\Logs\\my install.log", 1},
      {"a drive root", "C:\\", "", 1},
      {"two backslashes at the end", "D:\\Apps\\\\", "D:\\log\\", 1},
      {"a blank before the backslash at the end", "E:\\x y \\", "a.log", 1},
      {"no /passive: the dialog, or a Silent package", "C:\\H\\", "x.log", 0},
  };
  for (const auto& c : cases) {
    ZeroBytes(&g_options, sizeof(g_options));
    SetField(g_options.log, sizeof(g_options.log), c.log);
    char arguments[600];
    ASSERT_EQ(ElevatedArguments(arguments, sizeof(arguments), c.dir, c.passive), 0) << c.what;
    InstallOptions read;
    ParseCommandLine(("setup.exe " + std::string(arguments)).c_str(), &read);
    EXPECT_STREQ(read.dir, c.dir) << c.what << ": " << arguments;
    EXPECT_STREQ(read.log, c.log) << c.what << ": " << arguments;
    EXPECT_EQ(read.passive, c.passive) << c.what;
    EXPECT_EQ(read.elevated, 1) << c.what;
    EXPECT_EQ(read.quiet, 0) << c.what;
  }
  ZeroBytes(&g_options, sizeof(g_options));
}

TEST(ElevatedArgumentsTest, ArgumentsThatDoNotFitAreRefused) {
  ZeroBytes(&g_options, sizeof(g_options));
  const std::string dir = "C:\\" + std::string(250, 'd') + "\\";
  SetField(g_options.log, sizeof(g_options.log), ("C:\\" + std::string(250, 'l')).c_str());
  char arguments[600];
  EXPECT_EQ(ElevatedArguments(arguments, sizeof(arguments), dir.c_str(), 1), 0);
  // Cut short, they would name another directory: refused instead.
  EXPECT_EQ(ElevatedArguments(arguments, 300, dir.c_str(), 1), 1);
  EXPECT_EQ(ElevatedArguments(arguments, strlen(arguments) + 1, dir.c_str(), 1), 1);
  ZeroBytes(&g_options, sizeof(g_options));
}

}  // namespace
}  // namespace quib
