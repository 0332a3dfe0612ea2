// What people read of the installer besides its dialog, in whole runs under
// Wine: the rows of the /? box line up in the box's own font, and the sample
// log of docs/windows.md is what a run of the demo package writes.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stub/exit_codes.h"
#include "stub/resources/resource.h"
#include "tests/screenshot.h"
#include "tests/stub_dialog_driver.h"
#include "tests/stub_install_fixture.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Box;
using quib_test::InstallerProcess;

// `unix_path` as the Wine prefix sees it, on drive Z:.
std::string FromUnix(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The lines of `text`, split at `separator`; a separator at the end opens
// no further line.
std::vector<std::string> Lines(const std::string& text, const std::string& separator) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  return lines;
}

// Replaces every `from` in `text` by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

BOOL CALLBACK FindTextControl(HWND child, LPARAM param) {
  char cls[16] = "", text[4] = "";
  GetClassNameA(child, cls, sizeof(cls));
  GetWindowTextA(child, text, sizeof(text));
  if (lstrcmpiA(cls, "Static") == 0 && text[0] != 0) {
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
  }
  return TRUE;
}

// Width in pixels of `text` drawn on one line into `dc` as a message box
// draws its text, tabs expanded.
int DrawnWidth(HDC dc, const std::string& text) {
  RECT rect = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), (int)text.size(), &rect,
            DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
  return rect.right - rect.left;
}

// Waits up to `timeout_ms` for a process that `parent` started from an
// executable named `exe`; its id, or 0.
DWORD WaitForChild(DWORD parent, const char* exe, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && found == 0;
         more = Process32Next(snapshot, &entry)) {
      if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, exe) == 0) {
        found = entry.th32ProcessID;
      }
    }
    CloseHandle(snapshot);
    if (found != 0 || GetTickCount() - start > timeout_ms) return found;
    Sleep(20);
  }
}

class TextsTest : public quib_test::InstallTest {};

// A row's words begin where the tab after its first words leads. The box
// puts tab stops every eight average character widths of its font, so a
// row lines up with the others only if its first words end before the
// same stop; and with a character to spare, so that a slightly wider font,
// such as another version of Windows has, leaves it there. The widths are
// measured in the font that Windows gives message boxes, with DrawText, as
// the box draws; the picture of the box shows the words where measured.
TEST_F(TextsTest, TheRowsOfTheHelpBoxLineUp) {
  quib_test::PackageSpec spec;
  spec.files = {{"a.txt", "first"}};
  const std::string setup = dir_ + "\\setup.exe";
  quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start("\"" + setup + "\" /?"));
  const Box box = installer.WaitForBox();
  ASSERT_NE(box.window, nullptr);
  HWND text = nullptr;
  EnumChildWindows(box.window, FindTextControl, reinterpret_cast<LPARAM>(&text));
  ASSERT_NE(text, nullptr);
  // The pictures come from the screen, which the windows of other tests
  // share: the box goes above them all, and the pictures count once no
  // window lay over the box, before or after they were taken, and the box,
  // painted again, shows the same. (Where a window has just gone, the
  // screen shows it until the box has painted that part again.)
  SetWindowPos(box.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const auto paint = [&box] {
    RedrawWindow(box.window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(300);
  };
  quib_test::Image shot, whole;
  for (int attempt = 0; attempt < 10 && shot.width == 0; ++attempt) {
    paint();
    if (!quib_test::Uncovered(box.window)) continue;
    shot = quib_test::CaptureWindow(text);
    whole = quib_test::CaptureWindow(box.window);
    paint();
    if (!quib_test::Uncovered(box.window) || quib_test::CaptureWindow(text).rgb != shot.rgb) {
      shot = quib_test::Image();
    }
  }
  const std::string shots = FromUnix(QUIB_SCREENSHOT_DIR);
  CreateDirectoryA(shots.c_str(), nullptr);
  if (shot.width > 0) quib_test::WriteFile(shots + "\\help-box.png", quib_test::EncodePng(whole));
  installer.Answer(box, IDOK);
  EXPECT_EQ(installer.WaitForExit(), (int)kExitInstalled);

  NONCLIENTMETRICSA metrics;
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectA(&metrics.lfMessageFont);
  HGDIOBJ old_font = SelectObject(dc, font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  struct Row {
    size_t line;
    std::string text;
    int first_end;  // where the words before the tab end
    int words_at;   // where the words after it begin
  };
  std::vector<Row> rows;
  const std::vector<std::string> lines = Lines(box.text, "\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    if (tab == std::string::npos) continue;
    const std::string words = lines[i].substr(tab + 1);
    rows.push_back({i, lines[i], DrawnWidth(dc, lines[i].substr(0, tab)),
                    DrawnWidth(dc, lines[i]) - DrawnWidth(dc, words)});
  }
  SelectObject(dc, old_font);
  DeleteObject(font);
  DeleteDC(dc);

  // Five switches and five exit codes.
  ASSERT_EQ(rows.size(), 10u) << box.text;
  for (const Row& row : rows) {
    EXPECT_EQ(row.words_at, rows[0].words_at) << "\"" << row.text << "\" is out of line";
    EXPECT_LE(row.first_end + tm.tmAveCharWidth, row.words_at)
        << "\"" << row.text << "\": its first words end " << row.words_at - row.first_end
        << " pixels before its tab stop, less than a character of " << tm.tmAveCharWidth;
  }

  // The picture: one line of the font's height for each line of the text,
  // none broken, and in each row the first ink behind the first words at
  // the column, give or take the first letter's own margin.
  ASSERT_GT(shot.width, 0) << "other windows lay over the box whenever it was photographed";
  EXPECT_EQ(shot.height, (int)lines.size() * tm.tmHeight) << "a line of the box was broken";
  const std::string background = shot.rgb.substr(((size_t)shot.width - 1) * 3, 3);
  for (const Row& row : rows) {
    int ink = -1;
    for (int x = row.first_end + 1; x < shot.width && ink < 0; ++x) {
      for (int y = (int)row.line * tm.tmHeight; y < (int)(row.line + 1) * tm.tmHeight; ++y) {
        if (y < shot.height && shot.rgb.compare(((size_t)y * shot.width + x) * 3, 3, background)) {
          ink = x;
          break;
        }
      }
    }
    EXPECT_GE(ink, row.words_at) << "\"" << row.text << "\" in the picture";
    EXPECT_LE(ink, row.words_at + 2) << "\"" << row.text << "\" in the picture";
  }
}

// The sample log of docs/windows.md, line by line, with the directories of
// the machine it was written on taken as those of this one: the demo
// package of examples/, made by smidquib.exe, installed through its dialog
// with /log=, Skins\blue.skn held open so that it cannot be replaced, and
// Ignore pressed for it.
TEST_F(TextsTest, TheSampleLogOfTheDocsIsWhatTheDemoWrites) {
  namespace fs = std::filesystem;
  const std::string doc = quib_test::ReadFile(FromUnix(QUIB_SOURCE_DIR "/docs/windows.md"));
  const size_t sample_at = doc.find("```\nQUIB installer log\n");
  ASSERT_NE(sample_at, std::string::npos) << "docs/windows.md shows no log";
  const size_t sample_end = doc.find("\n```", sample_at + 4);
  ASSERT_NE(sample_end, std::string::npos);
  const std::vector<std::string> sample =
      Lines(doc.substr(sample_at + 4, sample_end + 1 - (sample_at + 4)), "\n");

  const std::string examples = FromUnix(QUIB_EXAMPLES_DIR);
  const std::string work = dir_ + "\\demo";
  fs::create_directory(work);
  fs::copy_file(examples + "\\demo.qsc", work + "\\demo.qsc");
  fs::copy(examples + "\\demo", work + "\\demo", fs::copy_options::recursive);
  ASSERT_EQ(quib_test::RunAnswering("\"" + FromUnix(QUIB_MAKER_EXE) + "\" demo.qsc", work,
                                    NoBoxExpected, &boxes_),
            0);
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((inst_ + "\\Skins").c_str(), nullptr));
  const std::string held = inst_ + "\\Skins\\blue.skn";
  const intptr_t token = quib_test::MakeUnopenable(held);
  const std::string log = dir_ + "\\demo.log";
  InstallerProcess installer;
  ASSERT_TRUE(installer.Start(
      "\"" + work + "\\demo.exe\" \"/dir=" + inst_ + "\" \"/log=" + log + "\"", work));
  const HWND dialog = installer.WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  quib_test::Press(dialog, IDOK);
  // Ignore for the file held open, OK for any other box.
  bool ignored = false;
  while (!installer.Ended()) {
    for (HWND w : installer.VisibleWindows()) {
      if (GetDlgItem(w, IDC_DIRECTORY) != nullptr) continue;
      quib_test::WaitUntilIdle(w);
      const Box box = quib_test::DescribeBox(w);
      if (!box.has_ok && !box.has_ignore) continue;
      ignored = ignored || box.has_ignore;
      installer.Answer(box, box.has_ignore ? IDIGNORE : IDOK);
    }
    Sleep(5);
  }
  EXPECT_EQ(installer.WaitForExit(), (int)kExitInstalled);
  quib_test::Release(token, held);
  EXPECT_TRUE(ignored) << "no question about " << held;
  // The read-me opens once the files are in place; it is closed again here.
  const DWORD notepad = WaitForChild(installer.pid(), "notepad.exe", 5000);
  EXPECT_NE(notepad, 0u) << "the read-me was not opened";
  if (notepad != 0) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, notepad);
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }

  char windir[MAX_PATH] = "";
  GetWindowsDirectoryA(windir, sizeof(windir));
  std::vector<std::string> expected;
  for (std::string line : sample) {
    line = ReplaceAll(line, "C:\\Program Files\\Harbek\\", inst_ + "\\");
    line = ReplaceAll(line, "C:\\Windows\\", std::string(windir) + "\\");
    // The reason in this system's words.
    const size_t code_at = line.rfind(" (Windows error ");
    const size_t reason_at = line.rfind(": ", code_at);
    if (code_at != std::string::npos && reason_at != std::string::npos) {
      const unsigned long error = strtoul(line.c_str() + code_at + 16, nullptr, 10);
      line = line.substr(0, reason_at + 2) + quib_test::ReasonText(error);
    }
    expected.push_back(line);
  }
  const std::vector<std::string> written = Lines(quib_test::ReadFile(log), "\r\n");
  for (size_t i = 0; i < expected.size() || i < written.size(); ++i) {
    EXPECT_EQ(i < written.size() ? written[i] : "<no line>",
              i < expected.size() ? expected[i] : "<no line>")
        << "line " << i + 1 << " of the log, against the sample's";
  }
}

// The boxes at the end of an install in docs/windows.md, line by line, with
// the directory and the reasons of this machine: a package of the demo's
// Name installed through its dialog, once with no command and once with a
// program that does not exist and a document.
TEST_F(TextsTest, TheClosingBoxesOfTheDocsAreWhatTheInstallerShows) {
  const std::string doc = quib_test::ReadFile(FromUnix(QUIB_SOURCE_DIR "/docs/windows.md"));
  const size_t section = doc.find("\n## The end of an install\n");
  ASSERT_NE(section, std::string::npos) << "docs/windows.md tells nothing of the end";
  const char* const commands[] = {"", "|nosuchtool.exe /register|readme.txt"};
  size_t at = section;
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    at = doc.find("```\n", at);
    ASSERT_NE(at, std::string::npos) << "too few boxes in the docs";
    const size_t end = doc.find("\n```", at + 4);
    ASSERT_NE(end, std::string::npos);
    std::string expected;
    for (std::string line : Lines(doc.substr(at + 4, end + 1 - (at + 4)), "\n")) {
      line = ReplaceAll(line, "C:\\Program Files\\Harbek\\", inst_ + "\\");
      // The reason in this system's words.
      const size_t code_at = line.rfind(" (Windows error ");
      const size_t reason_at = line.rfind(": ", code_at);
      if (code_at != std::string::npos && reason_at != std::string::npos) {
        const unsigned long error = strtoul(line.c_str() + code_at + 16, nullptr, 10);
        line = line.substr(0, reason_at + 2) + quib_test::ReasonText(error);
      }
      expected += (expected.empty() ? "" : "\r\n") + line;
    }
    at = end + 4;

    quib_test::PackageSpec spec;
    spec.name = "Demo Visualizer";
    spec.default_dir = inst_;
    spec.files = {{"readme.txt", "read me"}};
    spec.commands = command;
    const std::string setup = dir_ + "\\demo" + std::to_string(++serial_) + ".exe";
    quib_test::WriteFile(setup, quib_test::MakePackage(spec, dir_));
    InstallerProcess installer;
    ASSERT_TRUE(installer.Start("\"" + setup + "\""));
    const HWND dialog = installer.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    quib_test::Press(dialog, IDOK);
    quib_test::AnswerInstalled(installer, "Demo Visualizer", expected, *command != 0);
    EXPECT_EQ(installer.WaitForExit(), (int)kExitInstalled);
  }
}

}  // namespace
}  // namespace quib
