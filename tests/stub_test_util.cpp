#include "tests/stub_test_util.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>

#include "format/text_field.h"
#include "maker/file_table.h"
#include "maker/maker_settings.h"
#include "maker/package_output.h"
#include "maker/platform.h"
#include "tests/add_file.h"
#include "tests/package_reader.h"
#include "tests/test_util.h"

namespace quib_test {

std::string MakePackage(const PackageSpec& spec, const std::string& work_dir) {
  quib::MakerSettings settings;
  quib::FileTable table;
  quib::InitMakerSettings(&settings);
  memset(&table, 0, sizeof(table));
  quib::SetField(settings.name, sizeof(settings.name), spec.name.c_str());
  quib::SetField(settings.text, sizeof(settings.text), spec.text.c_str());
  quib::SetField(settings.default_dir, sizeof(settings.default_dir), spec.default_dir.c_str());
  quib::SetField(settings.commands, sizeof(settings.commands), spec.commands.c_str());
  settings.silent = spec.silent;

  // Counts over the whole test program, so that several packages made in one work_dir get separate
  // source directories.
  static int serial = 0;
  const std::string src = work_dir + "\\src" + std::to_string(++serial);
  CreateDirectoryA(src.c_str(), nullptr);
  for (size_t i = 0; i < spec.files.size(); ++i) {
    const std::string& stored = spec.files[i].stored_name;
    // The stored name is split at its last backslash: sub\b.txt gives the output path "sub\" and
    // the file name b.txt, while a.txt gives an empty path.
    const size_t slash = stored.rfind('\\');
    const std::string out_path = slash == std::string::npos ? "" : stored.substr(0, slash + 1);
    const std::string file_name = slash == std::string::npos ? stored : stored.substr(slash + 1);
    // One directory per file, so that equal file names do not meet.
    const std::string file_dir = src + "\\" + std::to_string(i);
    CreateDirectoryA(file_dir.c_str(), nullptr);
    const std::string path = file_dir + "\\" + file_name;
    WriteFile(path, spec.files[i].bytes);
    EXPECT_EQ(AddFile(&table, quib::SystemDisk(), path.c_str(), out_path.c_str()), 0) << stored;
  }
  const std::string out = src + "\\package.exe";
  FILE* f = fopen(out.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return "";
  EXPECT_EQ(quib::WritePackage(f, &settings, &table), 0);
  // Closing writes out what is still buffered; the file is read back by name below and would
  // otherwise come up short.
  fclose(f);
  // The table's entries own their data, so that goes first and the array that points to it last.
  for (int32_t i = 0; i < table.count; ++i) free(table.entries[i].data);
  free(table.entries);
  return ReadFile(out);
}

// Raises the record count to file_count by repeating the last record: with 3 records and
// file_count 5, two copies go in behind the third. The package needs at least one record, and
// file_count must not be below the present count, as the difference is unsigned.
std::string WithLastRecordRepeated(const std::string& package, uint32_t file_count) {
  const PackageLayout layout = ReadPackageLayout(package);
  const uint32_t count = (uint32_t)layout.records.size();
  const size_t last = layout.records.back().offset;
  const size_t end = layout.records.back().end;
  const std::string record = package.substr(last, end - last);
  std::string copies;
  copies.reserve(record.size() * (file_count - count));
  for (uint32_t i = count; i < file_count; ++i) copies += record;
  std::string bytes = package.substr(0, end) + copies + package.substr(end);
  // The count's offset was taken from the package before the copies went in. It still holds
  // because they are inserted behind it.
  PutU32(&bytes, layout.count, file_count);
  return bytes;
}

// Stores the lowest byte first, so 0xFFFFFFF0 becomes F0 FF FF FF. The four bytes must already
// exist, as the string is not lengthened.
void PutU32(std::string* bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = (char)(value >> (8 * i));
}

std::string ProgramDir() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string dir(path, n);
  // The trailing backslash is kept, so callers append a file name directly.
  return dir.substr(0, dir.rfind('\\') + 1);
}

// Gives the path by which Wine's drive Z:, the Linux root, reaches a file on drive C:. With
// WINEPREFIX=/tmp/w, C:\t\a.txt becomes Z:\tmp\w\drive_c\t\a.txt. The path must be on C:, since
// drive_c is put in regardless. Empty when the variable is unset or the path has no drive.
std::string OnDriveZ(const std::string& windows_path) {
  const char* prefix = getenv("WINEPREFIX");
  if (prefix == nullptr || windows_path.size() < 2 || windows_path[1] != ':') return "";
  std::string z = std::string("Z:") + prefix + "\\drive_c" + windows_path.substr(2);
  for (char& c : z) {
    if (c == '/') c = '\\';
  }
  return z;
}

bool OnWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::string ProgramFilesDir() {
  char value[MAX_PATH] = "";
  DWORD size = sizeof(value) - 1;
  const LONG rc = RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                               "ProgramFilesDir", RRF_RT_REG_SZ, nullptr, value, &size);
  EXPECT_EQ(rc, ERROR_SUCCESS) << "no ProgramFilesDir";
  std::string dir = rc == ERROR_SUCCESS ? value : "";
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir;
}

std::vector<DWORD> ChildProcesses(DWORD parent, const std::string& exe) {
  std::vector<DWORD> children;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32 entry;
  // Process32First fails unless the structure's size is filled in beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parent && lstrcmpiA(entry.szExeFile, exe.c_str()) == 0) {
      children.push_back(entry.th32ProcessID);
    }
  }
  CloseHandle(snapshot);
  return children;
}

namespace {

struct BoxSearch {
  DWORD pid;
  const char* caption;  // non-empty: a box of any process with this caption
  HWND found;
};

// Called by EnumWindows for each top-level window; returning FALSE ends the search at the first
// match. A caption in the search replaces the test of the process, for boxes that another process
// shows. "#32770" is the window class of system dialogs, message boxes among them.
BOOL CALLBACK FindBoxOf(HWND window, LPARAM param) {
  BoxSearch* search = reinterpret_cast<BoxSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  char cls[64] = "", title[256] = "";
  GetClassNameA(window, cls, sizeof(cls));
  if (*search->caption != 0) GetWindowTextA(window, title, sizeof(title));
  const bool ours =
      *search->caption != 0 ? strcmp(title, search->caption) == 0 : pid == search->pid;
  if (ours && strcmp(cls, "#32770") == 0 && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindStaticText(HWND child, LPARAM param) {
  std::string* text = reinterpret_cast<std::string*>(param);
  char cls[64] = "";
  GetClassNameA(child, cls, sizeof(cls));
  if (_stricmp(cls, "Static") != 0) return TRUE;
  char buf[4096] = "";
  GetWindowTextA(child, buf, sizeof(buf));
  // A message box's icon is a Static control too, but without text, so the search goes on to the
  // one that has some.
  if (buf[0] == 0) return TRUE;
  *text = buf;
  return FALSE;
}

}  // namespace

void WaitUntilIdle(HWND window) {
  DWORD_PTR result = 0;
  // WM_NULL has no effect, but it is answered only when the window's thread handles messages, by
  // which time the box is set up. After 5 s the caller goes on without an answer.
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &result);
}

Box DescribeBox(HWND window) {
  Box box;
  box.window = window;
  char buf[1024] = "";
  GetWindowTextA(window, buf, sizeof(buf));
  box.caption = buf;
  EnumChildWindows(window, FindStaticText, reinterpret_cast<LPARAM>(&box.text));
  box.has_abort = GetDlgItem(window, IDABORT) != nullptr;
  box.has_retry = GetDlgItem(window, IDRETRY) != nullptr;
  box.has_ignore = GetDlgItem(window, IDIGNORE) != nullptr;
  box.has_ok = GetDlgItem(window, IDOK) != nullptr;
  return box;
}

HANDLE StartProcess(const std::string& command_line, const std::string& cwd, DWORD* pid) {
  STARTUPINFOA startup;
  PROCESS_INFORMATION info;
  memset(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  // CreateProcessA takes a writable, zero-terminated buffer, hence the copy. As no program name is
  // passed separately, it is taken from the start of the line, so callers quote paths with blanks.
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back(0);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      cwd.empty() ? nullptr : cwd.c_str(), &startup, &info)) {
    ADD_FAILURE() << "cannot start " << command_line;
    return nullptr;
  }
  CloseHandle(info.hThread);
  *pid = info.dwProcessId;
  // The caller owns this handle and has to close it.
  return info.hProcess;
}

int NoBoxExpected(const Box& box) {
  ADD_FAILURE() << "unexpected message box \"" << box.text << "\" (" << box.caption << ")";
  return IDCANCEL;
}

// Returns the exit code, or -1 when the process did not start or ran out of time. Each round waits
// up to 20 ms for the end, then looks for one box and answers it.
int RunAnswering(const std::string& command_line, const std::string& cwd,
                 const std::function<int(const Box&)>& answer, std::vector<Box>* boxes,
                 DWORD timeout_ms, const std::string& caption) {
  DWORD pid = 0;
  const HANDLE child = StartProcess(command_line, cwd, &pid);
  if (child == nullptr) return -1;
  const DWORD start = GetTickCount();
  int rc = -1;
  for (;;) {
    if (WaitForSingleObject(child, 20) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(child, &code);
      rc = (int)code;
      break;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    if (GetTickCount() - start > timeout_ms) {
      ADD_FAILURE() << "timed out: " << command_line;
      TerminateProcess(child, 99);
      break;
    }
    BoxSearch search = {pid, caption.c_str(), nullptr};
    EnumWindows(FindBoxOf, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) continue;
    WaitUntilIdle(search.found);
    const Box box = DescribeBox(search.found);
    if (boxes != nullptr) boxes->push_back(box);
    const int id = answer(box);
    // Takes the form a button's own click notice has. It is posted, not sent, so this loop is not
    // held up by what the program does in answer. The wait below lasts about 5 s at most; a box
    // still there after that is answered again.
    PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, id)));
    // Wait for this box to go, so that it is not answered twice.
    for (int i = 0; i < 500 && IsWindow(box.window) && IsWindowVisible(box.window); ++i) Sleep(10);
  }
  CloseHandle(child);
  return rc;
}

std::string SystemReason(unsigned long error) {
  char text[512] = "";
  // Without IGNORE_INSERTS, messages with placeholders such as %1 would ask for arguments that are
  // not given. The text ends in a line break, which is cut off below; an unknown error leaves n at
  // 0 and gives an empty string.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, text, sizeof(text), nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) --n;
  return std::string(text, n);
}

std::string ReasonText(unsigned long error) {
  const std::string reason = SystemReason(error);
  return (reason.empty() ? "" : reason + " ") + "(Windows error " + std::to_string(error) + ")";
}

std::string CannotWriteText(const std::string& target, unsigned long error) {
  // Tests compare this with the box's text for equality, so each blank and line break counts.
  return "Couldn't open the file:\n\t\"" + target +
         "\"\nfor writing. \n\nHit \"abort\" to cancel installation, \"retry\" to \ntry writing "
         "this file again, or \"ignore\" to skip this file.\n\n" +
         ReasonText(error);
}

std::string RunnerCommand(const std::string& package, const std::string& install_dir,
                          const std::string& extra) {
  // install_dir comes without a trailing backslash, which would turn the closing quote into a
  // literal one; the runner adds it. extra is appended unquoted.
  std::string line =
      "\"" + ProgramDir() + "install_runner.exe\" \"" + package + "\" \"" + install_dir + "\"";
  if (!extra.empty()) line += " " + extra;
  return line;
}

std::vector<std::string> FileNames(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  // The system's listing order depends on the file system, so the names are sorted to compare the
  // same everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

Record ReadRecord(const std::string& record_dir, const std::string& tag, DWORD timeout_ms) {
  Record record;
  const std::string path = record_dir + "\\" + tag + ".rec";
  const DWORD start = GetTickCount();
  for (;;) {
    const std::string bytes = ReadFile(path);
    if (bytes != "<missing>") {
      // The record's lines are the command line, the current directory, the creation time and the
      // files. If a line break is missing, npos + 1 wraps to 0 and the next search starts from the
      // front again, so the positions are used only after a, b and c have been checked together.
      const size_t a = bytes.find('\n');
      const size_t b = bytes.find('\n', a + 1);
      const size_t c = bytes.find('\n', b + 1);
      if (a != std::string::npos && b != std::string::npos && c != std::string::npos) {
        record.command_line = bytes.substr(0, a);
        record.cwd = bytes.substr(a + 1, b - a - 1);
        record.created = strtoull(bytes.substr(b + 1, c - b - 1).c_str(), nullptr, 10);
        const size_t d = bytes.find('\n', c + 1);
        if (d != std::string::npos) record.files = bytes.substr(c + 1, d - c - 1);
        record.found = true;
        return record;
      }
    }
    // Checked after a read, so even a timeout of 0 looks once.
    if (GetTickCount() - start >= timeout_ms) return record;
    Sleep(20);
  }
}

}  // namespace quib_test
