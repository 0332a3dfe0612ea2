#include "tests/stub_dialog_driver.h"

#include <gtest/gtest.h>
#include <string.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shlobj.h>

#include "stub/resources/resource.h"
#include "tests/screenshot.h"

namespace quib_test {

namespace {

struct WindowSearch {
  DWORD pid;
  std::vector<HWND>* found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM param) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->pid && IsWindowVisible(window)) search->found->push_back(window);
  return TRUE;
}

bool IsDialogClass(HWND window) {
  char cls[64] = "";
  GetClassNameA(window, cls, sizeof(cls));
  return strcmp(cls, "#32770") == 0;
}

}  // namespace

InstallerProcess::~InstallerProcess() {
  Close();
}

void InstallerProcess::Close() {
  if (process_ == nullptr) return;
  if (!Ended()) {
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
  }
  CloseHandle(process_);
  process_ = nullptr;
  pid_ = 0;
}

bool InstallerProcess::Start(const std::string& command_line, const std::string& cwd) {
  Close();
  DWORD pid = 0;
  process_ = StartProcess(command_line, cwd, &pid);
  pid_ = process_ != nullptr ? pid : 0;
  return process_ != nullptr;
}

bool InstallerProcess::Attach(DWORD pid) {
  Close();
  process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  EXPECT_NE(process_, nullptr) << "cannot open process " << pid;
  pid_ = process_ != nullptr ? pid : 0;
  return process_ != nullptr;
}

std::vector<HWND> InstallerProcess::VisibleWindows() const {
  std::vector<HWND> found;
  WindowSearch search = {pid_, &found};
  EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&search));
  return found;
}

HWND InstallerProcess::WaitForWindow(const std::function<bool(HWND)>& match,
                                     const std::string& what, DWORD timeout_ms) const {
  const DWORD start = GetTickCount();
  for (;;) {
    const bool last_look = GetTickCount() - start > timeout_ms || Ended();
    for (HWND window : VisibleWindows()) {
      // A closing dialog is hidden first and loses its controls after, so
      // a window listed as visible may pass a test of its controls only
      // because it is going: it counts only if still shown after the test.
      if (match(window) && IsWindowVisible(window)) {
        WaitUntilIdle(window);
        return window;
      }
    }
    // The last look comes after the end: the window may have come as the
    // process ended.
    if (last_look) {
      ADD_FAILURE() << "no " << what << " appeared";
      return nullptr;
    }
    Sleep(10);
  }
}

HWND InstallerProcess::WaitForDialog(DWORD timeout_ms) const {
  return WaitForWindow(
      [](HWND w) { return IsDialogClass(w) && GetDlgItem(w, IDC_DIRECTORY) != nullptr; },
      "install dialog", timeout_ms);
}

Box InstallerProcess::WaitForBox(DWORD timeout_ms) const {
  // A message box has its text in a Static control and no directory field;
  // the folder browser has a tree view, which no message box has.
  const HWND window = WaitForWindow(
      [](HWND w) {
        return IsDialogClass(w) && GetDlgItem(w, IDC_DIRECTORY) == nullptr &&
               FindWindowExA(w, nullptr, "SysTreeView32", nullptr) == nullptr;
      },
      "message box", timeout_ms);
  return window != nullptr ? DescribeBox(window) : Box();
}

void InstallerProcess::Answer(const Box& box, int button) const {
  Press(box.window, button);
  EXPECT_TRUE(WaitUntilGone(box.window)) << "box \"" << box.text << "\" stayed";
}

int InstallerProcess::WaitForExit(DWORD timeout_ms) {
  if (WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the installer did not end";
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return (int)code;
}

bool InstallerProcess::Ended() const {
  return WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

std::string ItemText(HWND window, int id) {
  char buf[1024] = "";
  GetDlgItemTextA(window, id, buf, sizeof(buf));
  return buf;
}

std::string WindowTitle(HWND window) {
  char buf[1024] = "";
  GetWindowTextA(window, buf, sizeof(buf));
  return buf;
}

void SetItemText(HWND window, int id, const std::string& text) {
  SetDlgItemTextA(window, id, text.c_str());
}

void Press(HWND window, int id) {
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

bool ItemVisible(HWND window, int id) {
  const HWND item = GetDlgItem(window, id);
  return item != nullptr && IsWindowVisible(item);
}

bool ItemEnabled(HWND window, int id) {
  const HWND item = GetDlgItem(window, id);
  return item != nullptr && IsWindowEnabled(item);
}

bool WaitUntilGone(HWND window, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(10);
  }
  return true;
}

// Sets *found when `child` is a visible icon control that holds an icon.
static BOOL CALLBACK FindShownIcon(HWND child, LPARAM found) {
  char cls[16] = {0};
  GetClassNameA(child, cls, sizeof(cls));
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (lstrcmpiA(cls, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
      SendMessageA(child, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(found) = true;
  }
  return TRUE;
}

bool ShowsIcon(HWND window) {
  bool shown = false;
  EnumChildWindows(window, FindShownIcon, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// Sets *found to `child` when it is a visible icon control.
static BOOL CALLBACK FindIconControl(HWND child, LPARAM found) {
  char cls[16] = {0};
  GetClassNameA(child, cls, sizeof(cls));
  if (lstrcmpiA(cls, "Static") == 0 &&
      (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
  }
  return TRUE;
}

bool Uncovered(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return false;
  const HWND root = GetAncestor(window, GA_ROOT);
  for (LONG y = rect.top; y < rect.bottom; y += 4) {
    for (LONG x = rect.left; x < rect.right; x += 4) {
      if (GetAncestor(WindowFromPoint(POINT{x, y}), GA_ROOT) != root) return false;
    }
  }
  return true;
}

// The sign that the screen shows in the rectangle of the icon control
// `icon`, by its colours, or 0.
static char SignOnScreen(HWND icon) {
  const Image image = CaptureWindow(icon);
  int blue = 0, yellow = 0;
  for (size_t i = 0; i + 3 <= image.rgb.size(); i += 3) {
    const int r = (unsigned char)image.rgb[i], g = (unsigned char)image.rgb[i + 1],
              b = (unsigned char)image.rgb[i + 2];
    if (b > r + 60 && b > g + 20) ++blue;
    if (r > 160 && g > 130 && b + 80 < g) ++yellow;
  }
  // A sign fills a good part of its 32 by 32 pixels with its colour.
  if (blue > 100 && blue > 4 * yellow) return 'i';
  if (yellow > 100 && yellow > 4 * blue) return '!';
  return 0;
}

char IconSign(HWND box) {
  HWND icon = nullptr;
  EnumChildWindows(box, FindIconControl, reinterpret_cast<LPARAM>(&icon));
  if (icon == nullptr) return 0;
  // The screen is read, which the tests that run at the same time share,
  // with their boxes at its centre: the box goes to the lower right corner,
  // above every other window, and is painted again. A look counts when
  // nothing lay over the icon, before or after it was taken, and it saw a
  // sign, the same as the look before: where a window has just gone, or
  // where the box has just painted, the screen may lag behind for a moment.
  // A box that shows no sign is looked at for 5 s.
  RECT rect;
  GetWindowRect(box, &rect);
  SetWindowPos(box, HWND_TOPMOST, GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left),
               GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  char last = 0;
  for (int look = 0; look < 100; ++look) {
    WaitUntilIdle(box);
    const char sign = Uncovered(icon) ? SignOnScreen(icon) : 0;
    if (sign != 0 && Uncovered(icon) && sign == last) return sign;
    last = Uncovered(icon) ? sign : 0;
    Sleep(50);
  }
  ADD_FAILURE() << "no sign seen in the box's icon, or other windows lay over it";
  return 0;
}

std::string InstalledText(const std::string& name, const std::string& install_dir,
                          const std::vector<std::string>& not_started) {
  std::string text = name + " was installed in:\r\n" + install_dir;
  for (const std::string& line : not_started) text += "\r\n\r\n" + line;
  return text;
}

void AnswerInstalled(const InstallerProcess& installer, const std::string& name,
                     const std::string& text, bool warning) {
  const Box box = installer.WaitForBox();
  ASSERT_NE(box.window, nullptr) << "no box after installing " << name;
  EXPECT_EQ(box.caption, name);
  EXPECT_EQ(box.text, text);
  EXPECT_TRUE(box.has_ok && !box.has_abort && !box.has_retry && !box.has_ignore) << box.text;
  EXPECT_EQ(IconSign(box.window), warning ? '!' : 'i') << box.text;
  installer.Answer(box, IDOK);
}

HWND WaitForBrowser(const InstallerProcess& installer, const std::string& title) {
  return installer.WaitForWindow(
      [&title](HWND w) {
        return FindWindowExA(w, nullptr, "SysTreeView32", nullptr) != nullptr &&
               WindowTitle(w) == title;
      },
      "folder browser titled \"" + title + "\"");
}

// A tree item as a block of another process's memory holds it.
struct RemoteItem {
  TVITEMA item;
  char text[MAX_PATH];
};

// The text of item `item` of the tree `tree` of `process`, read through
// `remote`, a block of that process's memory; empty when it cannot be read.
static std::string TreeItemText(HANDLE process, HWND tree, LPARAM item, RemoteItem* remote) {
  RemoteItem local = {};
  local.item.mask = TVIF_TEXT;
  local.item.hItem = reinterpret_cast<HTREEITEM>(item);
  local.item.pszText = remote->text;
  local.item.cchTextMax = sizeof(local.text);
  if (item == 0 || !WriteProcessMemory(process, remote, &local, sizeof(local), nullptr) ||
      !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&remote->item)) ||
      !ReadProcessMemory(process, remote->text, local.text, sizeof(local.text), nullptr)) {
    return "";
  }
  local.text[sizeof(local.text) - 1] = 0;
  return local.text;
}

// The item named `name` beside the selected one (itself included), or 0.
static LPARAM SiblingNamed(HANDLE process, HWND tree, const std::string& name, RemoteItem* remote) {
  const LPARAM caret = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  if (caret == 0) return 0;
  const LPARAM parent = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, caret);
  for (LPARAM it = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, parent); it != 0;
       it = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, it)) {
    if (TreeItemText(process, tree, it, remote) == name) return it;
  }
  return 0;
}

bool SelectInBrowser(const InstallerProcess& installer, HWND browser, const std::string& name) {
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                                     FALSE, installer.pid());
  if (process == nullptr) return false;
  RemoteItem* remote = static_cast<RemoteItem*>(VirtualAllocEx(
      process, nullptr, sizeof(RemoteItem), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  const HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
  bool selected = false;
  // The browser selects the folder it opens at once it has found its way
  // there through the shell's folders.
  for (int i = 0; remote != nullptr && !selected && i < 100; ++i) {
    const LPARAM item = SiblingNamed(process, tree, name, remote);
    if (item != 0) {
      SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, item);
      WaitUntilIdle(browser);
      selected = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == item;
    }
    if (!selected) Sleep(50);
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return selected;
}

}  // namespace quib_test
