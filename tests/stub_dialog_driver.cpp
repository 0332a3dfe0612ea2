#include "tests/stub_dialog_driver.h"

#include <gtest/gtest.h>
#include <string.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shlobj.h>

#include "stub/resources/resource.h"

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
