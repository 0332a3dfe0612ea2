#include "maker/command_program.h"

#include <gtest/gtest.h>

#include <string>

namespace quib {
namespace {

// The result for `command`, and the document it names ("" for a program).
std::string Program(const char* command, size_t cap = 260, unsigned code_page = 1252) {
  char document[260] = "untouched";
  const int result = FindCommandProgram(code_page, command, document, cap);
  if (result == kCommandStartsProgram) return "program";
  if (result == kCommandNamesNothing) return "nothing";
  return "document " + std::string(document);
}

TEST(CommandProgramTest, TheTriesOfTheInstallerAreLookedAt) {
  struct Case {
    const char* command;
    const char* program;
  } cases[] = {
      {"$SYSDIR\\regsvr32.exe /s $INSTDIR\\B.dll", "program"},
      {"tool.EXE", "program"},
      {"run.com", "program"},
      {"setup.bat x", "program"},
      {"  \tfix.Cmd", "program"},
      // Windows adds .exe to a name without an extension.
      {"tool /q", "program"},
      {"$INSTDIR\\bin\\tool", "program"},
      {"readme.", "program"},
      {"v1.2\\tool", "program"},
      {"readme.txt", "document readme.txt"},
      {"$INSTDIR\\readme.txt", "document $INSTDIR\\readme.txt"},
      {"notes.txt -p", "document notes.txt"},
      // "notes.txt /p" may be the program p.exe in a folder "notes.txt ".
      {"notes.txt /p", "program"},
      {"manual.pdf  ", "document manual.pdf"},
      {"my/page.html", "document my/page.html"},
      {"plugin.dll", "document plugin.dll"},
      {"setup.exe.txt", "document setup.exe.txt"},
      {"a.txt b.exe", "program"},  // the second try, "a.txt b.exe", is a program
      {"\"my docs\\manual.pdf\" x", "document my docs\\manual.pdf"},
      {"\"my tools\\tool.exe\" /q", "program"},
      {"\"my tools\\tool\"", "program"},
      {"\"unclosed.txt", "document unclosed.txt"},
      {"", "nothing"},
      {"   \t", "nothing"},
      {"\"\" x", "nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(Program(c.command), c.program) << c.command;
}

TEST(CommandProgramTest, TheDocumentIsCutToItsBufferAtAWholeCharacter) {
  EXPECT_EQ(Program("readme.txt", 5), "document read");
  // 0x83 0x5C is one character of 932, not a backslash, and the cut keeps
  // it whole.
  EXPECT_EQ(Program("\x83\x5C.d\\x.txt", 260, 932), "document \x83\x5C.d\\x.txt");
  EXPECT_EQ(Program("v.1\x83\x5C"
                    "exe",
                    260, 932),
            "document v.1\x83\x5C"
            "exe");
  EXPECT_EQ(Program("v.1\x83\x5C"
                    "exe",
                    260, 1252),
            "program");
  EXPECT_EQ(Program("a\x83\x5Cz.txt", 3, 932), "document a");
}

}  // namespace
}  // namespace quib
