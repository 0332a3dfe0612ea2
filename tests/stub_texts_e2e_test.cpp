// What people read of the installer besides its dialog, in whole runs under
// Wine: the rows of the /? box line up in the box's own font.
#include <gtest/gtest.h>
#include <windows.h>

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
  RedrawWindow(box.window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(300);
  const quib_test::Image shot = quib_test::CaptureWindow(text);
  const std::string shots = FromUnix(QUIB_SCREENSHOT_DIR);
  CreateDirectoryA(shots.c_str(), nullptr);
  quib_test::WriteFile(shots + "\\help-box.png",
                       quib_test::EncodePng(quib_test::CaptureWindow(box.window)));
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
  ASSERT_GT(shot.width, 0);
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

}  // namespace
}  // namespace quib
