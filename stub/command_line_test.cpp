#include "stub/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace quib {
namespace {

struct LineCase {
  const char* line;
  int quiet, passive, help;
  const char* dir;
  const char* log;
};

TEST(ParseCommandLineTest, TakesEachSwitchByTheWindowsRules) {
  const LineCase cases[] = {
      // Without switches, or with unknown arguments only: as without any.
      {"setup.exe", 0, 0, 0, "", ""},
      {"\"C:\\Down loads\\setup.exe\"", 0, 0, 0, "", ""},
      {"setup.exe   ", 0, 0, 0, "", ""},
      {"setup.exe /S /silent -quiet quiet /quietly /q /dir /log", 0, 0, 0, "", ""},
      // The program name is never a switch, quoted or not.
      {"/quiet", 0, 0, 0, "", ""},
      {"\"/quiet\" /passive", 0, 1, 0, "", ""},
      // Case.
      {"setup.exe /QUIET", 1, 0, 0, "", ""},
      {"setup.exe /Passive", 0, 1, 0, "", ""},
      {"setup.exe /DIR=C:\\Apps /LoG=x.log", 0, 0, 0, "C:\\Apps", "x.log"},
      {"setup.exe /?", 0, 0, 1, "", ""},
      // Order, and tabs between.
      {"setup.exe /log=a.log\t/quiet /dir=D:\\X", 1, 0, 0, "D:\\X", "a.log"},
      {"setup.exe /dir=D:\\X /quiet /passive /log=a.log", 1, 1, 0, "D:\\X", "a.log"},
      // The last of two counts.
      {"setup.exe /dir=C:\\One /dir=C:\\Two", 0, 0, 0, "C:\\Two", ""},
      // Trailing backslash or not: kept as given, the dialog normalizes.
      {"setup.exe /dir=C:\\Apps\\", 0, 0, 0, "C:\\Apps\\", ""},
      {"setup.exe /dir=C:/Apps/Demo", 0, 0, 0, "C:/Apps/Demo", ""},
      // A directory with blanks: quotes around the value or the whole.
      {"setup.exe /dir=\"C:\\Program Files\\Demo\" /quiet", 1, 0, 0, "C:\\Program Files\\Demo", ""},
      {"setup.exe \"/dir=C:\\Program Files\\Demo\" /quiet", 1, 0, 0, "C:\\Program Files\\Demo", ""},
      {"setup.exe /dir=C:\\Program\" \"Files", 0, 0, 0, "C:\\Program Files", ""},
      // A backslash before the closing quote escapes it, as everywhere on
      // Windows; doubled it is one backslash at the end.
      {"setup.exe /dir=\"C:\\My Apps\\\\\" /quiet", 1, 0, 0, "C:\\My Apps\\", ""},
      {"setup.exe /dir=\"C:\\My Apps\\\" /quiet", 0, 0, 0, "C:\\My Apps\" /quiet", ""},
      // Without a closing quote, the rest is one argument.
      {"setup.exe \"/log=C:\\a b.log /quiet", 0, 0, 0, "", "C:\\a b.log /quiet"},
      // "" inside quotes is a literal quote; empty quotes an empty argument.
      {"setup.exe \"/log=a\"\"b\" /quiet", 1, 0, 0, "", "a\"b"},
      {"setup.exe \"\" /quiet", 1, 0, 0, "", ""},
      // A switch name must be the whole argument, a value may be empty.
      {"setup.exe /quiet= /passive2 /?x", 0, 0, 0, "", ""},
      {"setup.exe /dir= /log=", 0, 0, 0, "", ""},
  };
  for (const LineCase& c : cases) {
    InstallOptions o;
    ParseCommandLine(c.line, &o);
    EXPECT_EQ(o.quiet, c.quiet) << c.line;
    EXPECT_EQ(o.passive, c.passive) << c.line;
    EXPECT_EQ(o.help, c.help) << c.line;
    EXPECT_STREQ(o.dir, c.dir) << c.line;
    EXPECT_STREQ(o.log, c.log) << c.line;
  }
}

TEST(ParseCommandLineTest, CutsAValueAtItsField) {
  const std::string long_dir = "C:\\" + std::string(400, 'd');
  InstallOptions o;
  ParseCommandLine(("setup.exe /dir=" + long_dir + " /quiet").c_str(), &o);
  EXPECT_EQ(std::string(o.dir), long_dir.substr(0, kPathFieldSize - 1));
  EXPECT_EQ(o.quiet, 1);
  // A long program name or unknown argument changes nothing.
  ParseCommandLine((std::string(600, 'p') + " " + std::string(600, 'x') + " /passive").c_str(), &o);
  EXPECT_EQ(o.passive, 1);
  EXPECT_STREQ(o.dir, "");
}

}  // namespace
}  // namespace quib
