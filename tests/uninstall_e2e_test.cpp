// The uninstaller that an install leaves, and its uninstall entry, run whole
// under Wine: found and started from the entry by Wine's own uninstaller
// program, a real client of the entries as Settings and winget are, and
// started with the switches of deployment tools. Each QUIBfile is the stub
// image with a package made by the maker's code.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/quib_format.h"
#include "stub/exit_codes.h"
#include "tests/package_reader.h"
#include "tests/stub_test_util.h"
#include "tests/test_util.h"

namespace quib {
namespace {

using quib_test::Box;
using quib_test::PackageSpec;
using quib_test::ReadFile;
using quib_test::WriteFile;

const char kMissing[] = "<missing>";
const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The value `value` of `root`\`key`: a text as it is, a number in decimal;
// kMissing when there is none.
std::string Value(HKEY root, const std::string& key, const char* value) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return kMissing;
  char data[1024] = "";
  DWORD type = 0, size = sizeof(data) - 1;
  const LONG rc = RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS) return kMissing;
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
  return type == REG_SZ ? std::string(data) : "<type " + std::to_string(type) + ">";
}

// The bytes of the REG_BINARY value `value` of `root`\`key`; kMissing when
// there is none of that type.
std::string Binary(HKEY root, const std::string& key, const char* value) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return kMissing;
  DWORD type = 0, size = 0;
  std::string data;
  if (RegQueryValueExA(h, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_BINARY) {
    data.resize(size);
    RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
  } else {
    data = kMissing;
  }
  RegCloseKey(h);
  return data;
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Runs `command_line` with its standard output into a pipe and returns what
// it wrote there, carriage returns taken out.
std::string Output(const std::string& command_line) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return "<no pipe>";
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof(startup));
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION info;
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back(0);
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &info);
  CloseHandle(write_end);
  std::string out;
  if (started) {
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, buf, sizeof(buf), &got, nullptr) && got > 0) out.append(buf, got);
    WaitForSingleObject(info.hProcess, 60000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  CloseHandle(read_end);
  out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
  return started ? out : "<cannot start " + command_line + ">";
}

// Makes `link` a symbolic link to the directory `target`, both Windows
// paths, in the Unix file system that Wine shows: Wine reports such a link
// as a reparse point, as Windows reports a junction. False when it cannot.
bool MakeLink(const std::string& target, const std::string& link) {
  typedef char*(CDECL * UnixNameFn)(const WCHAR*);
  const UnixNameFn unix_name = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return false;
  WCHAR wide[2][MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, target.c_str(), -1, wide[0], MAX_PATH);
  MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide[1], MAX_PATH);
  char* const from = unix_name(wide[0]);
  char* const to = unix_name(wide[1]);
  long rc = -1;
  // symlink(2) through the i386 gate, which Wine's 32-bit processes have.
  if (from != nullptr && to != nullptr) {
    __asm__ volatile("int $0x80" : "=a"(rc) : "a"(83L), "b"(from), "c"(to) : "memory");
  }
  HeapFree(GetProcessHeap(), 0, from);
  HeapFree(GetProcessHeap(), 0, to);
  return rc == 0;
}

using quib_test::NoBoxExpected;

class UninstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quib_test::MakeTempDir();
    inst_ = dir_ + "\\inst";
    // A Name of this test's own: its entry meets no other test's.
    name_ =
        std::string("Uninstall ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    key_ = kUninstallKey + "QUIB." + name_;
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
    // What uninstallers left in the temporary directory, to be deleted
    // when Windows starts, goes now.
    for (const std::string& path : left_) DeleteFileA(path.c_str());
  }

  // A package of the test's Name that installs into `dir`: a.txt, a file
  // two directories deep and `more`.
  PackageSpec Spec(const std::string& dir, std::vector<quib_test::PackagedFile> more = {}) {
    PackageSpec spec;
    spec.name = name_;
    spec.default_dir = dir;
    spec.files = {{"a.txt", "first"}, {"new\\deep\\b.txt", "second"}};
    spec.files.insert(spec.files.end(), more.begin(), more.end());
    return spec;
  }

  // Installs `spec` unattended; returns the exit code.
  int Install(const PackageSpec& spec) {
    const std::string setup = dir_ + "\\setup" + std::to_string(++serial_) + ".exe";
    WriteFile(setup, quib_test::MakePackage(spec, dir_));
    std::vector<Box> boxes;
    return quib_test::RunAnswering("\"" + setup + "\" /quiet", "", NoBoxExpected, &boxes);
  }

  std::string Uninstaller(const std::string& dir) { return dir + "\\Uninstall " + name_ + ".exe"; }

  // Runs `uninstaller` with `switches` and a log, pressing what `answer`
  // returns for each message box (into boxes_). Returns the exit code and
  // keeps the log in log_, and what it left in the temporary directory.
  int Uninstall(const std::string& uninstaller, const std::string& switches,
                const std::function<int(const Box&)>& answer = NoBoxExpected) {
    const std::string log = dir_ + "\\uninstall" + std::to_string(++serial_) + ".log";
    boxes_.clear();
    const int rc = quib_test::RunAnswering(
        "\"" + uninstaller + "\" " + switches + " \"/log=" + log + "\"", "", answer, &boxes_);
    log_ = ReadFile(log);
    NoteLeft();
    return rc;
  }

  // Notes the file that the log says was left to be deleted at restart.
  void NoteLeft() {
    const std::string label = "Deleted at restart: ";
    const size_t at = log_.find(label);
    if (at == std::string::npos) return;
    const size_t end = log_.find("\r\n", at);
    left_.push_back(log_.substr(at + label.size(), end - at - label.size()));
  }

  // The lines of the uninstall log between its Package line and its end.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < log_.size()) {
      const size_t end = log_.find("\r\n", at);
      lines.push_back(log_.substr(at, end - at));
      at = end == std::string::npos ? log_.size() : end + 2;
    }
    return lines;
  }

  std::string dir_, inst_, name_, key_, log_;
  std::vector<Box> boxes_;
  std::vector<std::string> left_;
  int serial_ = 0;
};

// The entry that an install writes, value by value, and the uninstaller it
// names: the stub's image, then a record of which the entry keeps a copy.
TEST_F(UninstallTest, TheEntryNamesTheUninstallerAndVouchesForItsRecord) {
  const std::string big = quib_test::NoiseBytes(5000, 3);
  ASSERT_EQ(Install(Spec(inst_, {{"big.bin", big}})), (int)kExitInstalled);
  const std::string uninstaller = Uninstaller(inst_);
  const std::string bytes = ReadFile(uninstaller);
  ASSERT_GT(bytes.size(), (size_t)kPackageOffset);
  const std::string setup = ReadFile(dir_ + "\\setup1.exe");
  EXPECT_TRUE(bytes.compare(0, kPackageOffset, setup, 0, kPackageOffset) == 0)
      << "the uninstaller does not begin with the stub's image";
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(bytes);
  ASSERT_TRUE(layout.complete);
  EXPECT_EQ(quib_test::U32At(bytes, layout.silent), 0x4E494E55u);

  const HKEY root = HKEY_LOCAL_MACHINE;
  EXPECT_EQ(Value(root, key_, "DisplayName"), name_);
  EXPECT_EQ(Value(root, key_, "InstallLocation"), inst_ + "\\");
  EXPECT_EQ(Value(root, key_, "UninstallString"), "\"" + uninstaller + "\"");
  EXPECT_EQ(Value(root, key_, "QuietUninstallString"), "\"" + uninstaller + "\" /quiet");
  EXPECT_EQ(Value(root, key_, "DisplayIcon"), uninstaller);
  // The files placed, each in whole KiB: a.txt and b.txt one each, big.bin
  // five, and the uninstaller.
  const uint32_t kib = 1 + 1 + 5 + (uint32_t)(bytes.size() + 1023) / 1024;
  EXPECT_EQ(Value(root, key_, "EstimatedSize"), std::to_string(kib));
  EXPECT_EQ(Value(root, key_, "NoModify"), "1");
  EXPECT_EQ(Value(root, key_, "NoRepair"), "1");
  EXPECT_EQ(Binary(root, key_, "QUIBRecord"), bytes.substr(kPackageOffset));
  EXPECT_EQ(Value(root, key_, "DisplayVersion"), kMissing);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key_));

  // The record: what this install created, in order; nothing it replaced.
  std::vector<std::string> names;
  for (const quib_test::PackageRecord& r : layout.records) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{inst_ + "\\", inst_ + "\\a.txt", inst_ + "\\new\\",
                                             inst_ + "\\new\\deep\\", inst_ + "\\new\\deep\\b.txt",
                                             inst_ + "\\big.bin"}));
  EXPECT_EQ(std::string(bytes.c_str() + layout.default_dir), inst_ + "\\");
  EXPECT_EQ(std::string(bytes.c_str() + layout.name), name_);
}

// Wine's uninstaller program lists the entry and starts its uninstaller,
// which asks, then removes what the install created and nothing else.
TEST_F(UninstallTest, WinesUninstallerListsTheEntryAndRemovesThePackage) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  WriteFile(inst_ + "\\host.ini", "the host's own");
  WriteFile(inst_ + "\\replaced.txt", "there before");
  CreateDirectoryA((inst_ + "\\new").c_str(), nullptr);
  PackageSpec spec = Spec(inst_, {{"replaced.txt", "the package's bytes"},
                                  {"new\\plain.txt", "plain"},
                                  {"other\\c.txt", "third"}});
  ASSERT_EQ(Install(spec), (int)kExitInstalled);
  const std::string entry_line = "QUIB." + name_ + "|||" + name_;
  EXPECT_NE(Output("uninstaller.exe --list").find(entry_line + "\n"), std::string::npos);
  // The user adds a file of their own to a directory that the install made.
  WriteFile(inst_ + "\\other\\mine.txt", "the user's");

  std::vector<Box> boxes;
  quib_test::RunAnswering(
      "uninstaller.exe --remove \"QUIB." + name_ + "\"", "",
      [](const Box& b) { return b.text.find("Remove ") == 0 ? IDYES : IDCANCEL; }, &boxes, 60000,
      name_);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Remove " + name_ + " from " + inst_ + "?");
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), kMissing);
  EXPECT_EQ(ReadFile(inst_ + "\\new\\deep\\b.txt"), kMissing);
  EXPECT_EQ(ReadFile(inst_ + "\\new\\plain.txt"), kMissing);
  EXPECT_EQ(GetFileAttributesA((inst_ + "\\new\\deep").c_str()), INVALID_FILE_ATTRIBUTES);
  // There before: the directory, the host's file, the replaced file with
  // the package's bytes; and the user's file keeps its directory.
  EXPECT_EQ(GetFileAttributesA((inst_ + "\\new").c_str()), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(ReadFile(inst_ + "\\host.ini"), "the host's own");
  EXPECT_EQ(ReadFile(inst_ + "\\replaced.txt"), "the package's bytes");
  EXPECT_EQ(ReadFile(inst_ + "\\other\\c.txt"), kMissing);
  EXPECT_EQ(ReadFile(inst_ + "\\other\\mine.txt"), "the user's");
  EXPECT_EQ(quib_test::FileNames(inst_ + "\\*"),
            (std::vector<std::string>{".", "..", "host.ini", "new", "other", "replaced.txt"}));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key_));
  EXPECT_EQ(Output("uninstaller.exe --list").find(entry_line), std::string::npos);
}

// Unattended, with its log, into a directory that the install made: all
// of it goes, and what is left of the uninstaller is in the temporary
// directory, to be deleted when Windows starts again.
TEST_F(UninstallTest, QuietRemovesEverythingAndLeavesItselfToTheNextStart) {
  ASSERT_EQ(Install(Spec(inst_)), (int)kExitInstalled);
  EXPECT_EQ(Uninstall(Uninstaller(inst_), "/quiet"), (int)kExitInstalled);
  EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES) << log_;
  EXPECT_EQ(quib_test::FileNames(dir_ + "\\inst*"), std::vector<std::string>{});
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 9u) << log_;
  const std::vector<std::string> want = {
      "QUIB installer log",
      "Package: " + name_,
      "Removed: " + inst_ + "\\new\\deep\\b.txt",
      "Removed: " + inst_ + "\\a.txt",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), want);
  ASSERT_EQ(left_.size(), 1u) << log_;
  EXPECT_EQ(lines[4], "Deleted at restart: " + left_[0]);
  EXPECT_EQ(lines[5], "Removed: " + inst_ + "\\new\\deep\\");
  EXPECT_EQ(lines[6], "Removed: " + inst_ + "\\new\\");
  EXPECT_EQ(lines[7], "Removed: " + inst_ + "\\");
  EXPECT_EQ(lines[8], "Outcome: removed, exit code 0");
  // The copy in the temporary directory, and Windows told to delete it.
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof(temp), temp);
  EXPECT_EQ(left_[0].compare(0, strlen(temp), temp), 0) << left_[0];
  EXPECT_EQ(ReadFile(left_[0]).substr(0, 2), "MZ");
  HKEY session;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager",
                          0, KEY_READ, &session),
            ERROR_SUCCESS);
  std::vector<char> pending(1 << 20);
  DWORD size = (DWORD)pending.size();
  ASSERT_EQ(RegQueryValueExA(session, "PendingFileRenameOperations", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(pending.data()), &size),
            ERROR_SUCCESS);
  RegCloseKey(session);
  EXPECT_NE(std::string(pending.data(), size).find("\\??\\" + left_[0] + std::string(1, '\0')),
            std::string::npos);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key_));
}

TEST_F(UninstallTest, NoRemovesNothing) {
  ASSERT_EQ(Install(Spec(inst_)), (int)kExitInstalled);
  EXPECT_EQ(Uninstall(Uninstaller(inst_), "", [](const Box&) { return IDNO; }),
            (int)kExitCancelled);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, name_);
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "first");
  EXPECT_EQ(ReadFile(inst_ + "\\new\\deep\\b.txt"), "second");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, key_));
  EXPECT_NE(log_.find("Outcome: cancelled, exit code 1602"), std::string::npos) << log_;
}

// Installed again under the same Name, into the same directory or another:
// one uninstall removes what both installs created. The first install's
// uninstaller in a directory of its own stays there, as the one file left,
// and removes nothing: the entry vouches for the second record only.
TEST_F(UninstallTest, OneUninstallRemovesWhatEveryInstallOfTheNameCreated) {
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "into another directory" : "into the same directory");
    const std::string first = inst_ + (elsewhere ? "1" : "");
    const std::string second = inst_ + (elsewhere ? "2" : "");
    PackageSpec v1 = Spec(first, {{"only1.txt", "one"}, {"common.txt", "common 1"}});
    PackageSpec v2 = Spec(second, {{"only2\\two.txt", "two"}, {"common.txt", "common 2"}});
    ASSERT_EQ(Install(v1), (int)kExitInstalled);
    ASSERT_EQ(Install(v2), (int)kExitInstalled);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key_, "InstallLocation"), second + "\\");
    EXPECT_EQ(Uninstall(Uninstaller(second), "/quiet"), (int)kExitInstalled);
    EXPECT_EQ(GetFileAttributesA(second.c_str()), INVALID_FILE_ATTRIBUTES) << log_;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key_));
    if (elsewhere) {
      EXPECT_EQ(quib_test::FileNames(first + "\\*"),
                (std::vector<std::string>{".", "..", "Uninstall " + name_ + ".exe"}));
      EXPECT_EQ(Uninstall(Uninstaller(first), "/quiet"), (int)kExitDamaged);
      ASSERT_TRUE(DeleteFileA(Uninstaller(first).c_str()));
      ASSERT_TRUE(RemoveDirectoryA(first.c_str()));
    }
  }
}

// A file that a program holds open cannot be removed: the question comes,
// and Retry, Ignore and Abort do as they do for a file that cannot be
// placed; unattended, the run ends with 1603 at once.
TEST_F(UninstallTest, AFileHeldOpenIsAskedAboutAndUnattendedEndsTheRun) {
  const struct {
    const char* what;
    std::string switches;
    int answer;  // 0: no question
    int exit_code;
    bool removed;  // the held file
    bool entry_stays;
  } cases[] = {
      {"retry once it is closed", "", IDRETRY, (int)kExitInstalled, true, false},
      {"ignore", "", IDIGNORE, (int)kExitInstalled, false, false},
      {"abort", "", IDABORT, (int)kExitFailed, false, true},
      {"quiet", "/quiet", 0, (int)kExitFailed, false, true},
      {"passive", "/passive", 0, (int)kExitFailed, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Install(Spec(inst_, {{"held.dll", "plug-in"}, {"last.txt", "last"}})),
              (int)kExitInstalled);
    const std::string held = inst_ + "\\held.dll";
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const int rc = Uninstall(Uninstaller(inst_), c.switches, [&](const Box& b) {
      if (b.has_abort) {
        CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
        return c.answer;
      }
      return IDYES;
    });
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    EXPECT_EQ(rc, c.exit_code) << log_;
    const size_t questions = c.answer != 0 ? 2 : 0;
    ASSERT_EQ(boxes_.size(), questions);
    if (questions != 0) {
      EXPECT_EQ(boxes_[1].text, "Couldn't remove the file:\n\t\"" + held + "\"\n\n" +
                                    quib_test::ReasonText(ERROR_SHARING_VIOLATION));
      EXPECT_EQ(boxes_[1].caption, name_);
      EXPECT_TRUE(boxes_[1].has_retry && boxes_[1].has_ignore);
    }
    EXPECT_EQ(ReadFile(held), c.removed ? kMissing : "plug-in");
    // Files are removed last created first: last.txt went before.
    EXPECT_EQ(ReadFile(inst_ + "\\last.txt"), kMissing);
    EXPECT_EQ(KeyExists(HKEY_LOCAL_MACHINE, key_), c.entry_stays);
    // With the entry stays its uninstaller, for another run.
    EXPECT_EQ(ReadFile(Uninstaller(inst_)) != kMissing, c.entry_stays);
    const std::string line = c.exit_code == (int)kExitFailed ? "Failed: " : "Left: ";
    if (!c.removed) {
      EXPECT_NE(log_.find(line + held + ": " + quib_test::ReasonText(ERROR_SHARING_VIOLATION)),
                std::string::npos)
          << log_;
    }
    if (c.entry_stays) {
      EXPECT_NE(log_.find("Outcome: failed, a file could not be removed, exit code 1603"),
                std::string::npos)
          << log_;
      // The next run, with nothing in the way, removes the rest.
      EXPECT_EQ(Uninstall(Uninstaller(inst_), "/quiet"), (int)kExitInstalled) << log_;
    } else if (!c.removed) {
      // Left as the user chose, and with it its directory.
      EXPECT_NE(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES);
      ASSERT_TRUE(DeleteFileA(held.c_str()));
      ASSERT_TRUE(RemoveDirectoryA(inst_.c_str()));
    }
    EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES) << log_;
  }
}

// An uninstaller whose record is cut, changed or added to, or whose entry
// does not vouch for it, ends as a damaged package does and removes
// nothing.
TEST_F(UninstallTest, ADamagedOrChangedRecordRemovesNothing) {
  const std::string outside = dir_ + "\\outside.txt";
  WriteFile(outside, "not the package's");
  ASSERT_EQ(Install(Spec(inst_)), (int)kExitInstalled);
  const std::string uninstaller = Uninstaller(inst_);
  const std::string bytes = ReadFile(uninstaller);
  const quib_test::PackageLayout layout = quib_test::ReadPackageLayout(bytes);
  ASSERT_TRUE(layout.complete);
  // A path outside the install directory, added as a record of its own.
  std::string added = bytes.substr(0, layout.list_length);
  const std::string path = outside + std::string(1, '\0');
  std::string record(4, '\0');
  quib_test::PutU32(&record, 0, (uint32_t)path.size());
  added += record + path + std::string(8, '\0') + bytes.substr(layout.list_length);
  quib_test::PutU32(&added, layout.count, quib_test::U32At(added, layout.count) + 1);
  std::string renamed = bytes;
  renamed[layout.records[1].offset + 4 + inst_.size() + 1] ^= 0x20;  // a.txt, A.txt
  std::string cut_path = bytes.substr(0, layout.records[2].offset + 7);

  std::vector<std::pair<std::string, std::string>> cases = {
      {"a path added", added}, {"a letter changed", renamed}, {"cut in a path", cut_path}};
  // Cuts of the record, which no run may take for a package either: every
  // eighth byte, and every one of the last path and the end, as the run
  // meets them (format/uninstall_record_test.cpp cuts at every byte).
  for (size_t cut = kPackageOffset; cut < bytes.size(); ++cut) {
    if ((cut - kPackageOffset) % 8 != 0 && cut < layout.records.back().offset) continue;
    cases.push_back({"cut at " + std::to_string(cut - kPackageOffset), bytes.substr(0, cut)});
  }
  const size_t kAtOnce = 24;
  for (size_t first = 0; first < cases.size(); first += kAtOnce) {
    std::vector<std::pair<size_t, HANDLE>> running;
    for (size_t i = first; i < cases.size() && i < first + kAtOnce; ++i) {
      const std::string copy = dir_ + "\\damaged" + std::to_string(i % kAtOnce) + ".exe";
      WriteFile(copy, cases[i].second);
      DWORD pid = 0;
      running.push_back({i, quib_test::StartProcess("\"" + copy + "\" /quiet", "", &pid)});
    }
    for (const auto& run : running) {
      ASSERT_NE(run.second, nullptr);
      ASSERT_EQ(WaitForSingleObject(run.second, 60000), WAIT_OBJECT_0);
      DWORD code = 0;
      GetExitCodeProcess(run.second, &code);
      CloseHandle(run.second);
      EXPECT_EQ(code, kExitDamaged) << cases[run.first].first;
    }
  }
  // The entry's copy changed, a byte more or less, or gone: the record
  // itself is whole.
  HKEY entry;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_READ | KEY_SET_VALUE, &entry),
            ERROR_SUCCESS);
  const std::string copy = Binary(HKEY_LOCAL_MACHINE, key_, "QUIBRecord");
  ASSERT_EQ(copy, bytes.substr(kPackageOffset));
  std::string changed = copy;
  changed[changed.size() / 2] ^= 1;
  for (const std::string& other : {changed, copy.substr(0, copy.size() - 1), copy + "x"}) {
    RegSetValueExA(entry, "QUIBRecord", 0, REG_BINARY, reinterpret_cast<const BYTE*>(other.data()),
                   (DWORD)other.size());
    EXPECT_EQ(Uninstall(uninstaller, "/quiet"), (int)kExitDamaged) << other.size();
  }
  RegDeleteValueA(entry, "QUIBRecord");
  EXPECT_EQ(Uninstall(uninstaller, "/quiet"), (int)kExitDamaged);
  RegCloseKey(entry);
  EXPECT_EQ(log_, "QUIB installer log\r\nPackage: " + name_ +
                      "\r\nOutcome: the package is damaged, exit code 1620\r\n");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, key_)) << "the entry of a changed record goes";

  EXPECT_EQ(ReadFile(outside), "not the package's");
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), "first");
  EXPECT_EQ(ReadFile(inst_ + "\\new\\deep\\b.txt"), "second");
  EXPECT_EQ(ReadFile(uninstaller), bytes);
}

// A directory that the install made, replaced by a link to another folder:
// nothing is removed through it, and that folder keeps its files.
TEST_F(UninstallTest, NothingIsRemovedThroughALinkInPlaceOfADirectory) {
  ASSERT_EQ(Install(Spec(inst_)), (int)kExitInstalled);
  const std::string other = dir_ + "\\other";
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((other + "\\deep").c_str(), nullptr));
  WriteFile(other + "\\deep\\b.txt", "another folder's");
  ASSERT_TRUE(DeleteFileA((inst_ + "\\new\\deep\\b.txt").c_str()));
  ASSERT_TRUE(RemoveDirectoryA((inst_ + "\\new\\deep").c_str()));
  ASSERT_TRUE(RemoveDirectoryA((inst_ + "\\new").c_str()));
  ASSERT_TRUE(MakeLink(other, inst_ + "\\new"));
  ASSERT_NE(GetFileAttributesA((inst_ + "\\new").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

  EXPECT_EQ(Uninstall(Uninstaller(inst_), "/quiet"), (int)kExitInstalled);
  EXPECT_EQ(ReadFile(other + "\\deep\\b.txt"), "another folder's");
  EXPECT_NE(GetFileAttributesA((other + "\\deep").c_str()), INVALID_FILE_ATTRIBUTES);
  for (const char* path : {"\\new\\deep\\b.txt", "\\new\\deep\\", "\\new\\"}) {
    EXPECT_NE(log_.find("Left: " + inst_ + path + ": " + quib_test::ReasonText(4395) + "\r\n"),
              std::string::npos)
        << log_;
  }
  EXPECT_EQ(ReadFile(inst_ + "\\a.txt"), kMissing);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key_));
}

// Where the machine's entries refuse it, the entry is the user's: listed
// by Wine's program as the machine's are, and found there by the
// uninstaller.
TEST_F(UninstallTest, WhereTheMachineRefusesTheEntryIsTheUsers) {
  HKEY denied;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &denied, nullptr),
            ERROR_SUCCESS);
  SECURITY_DESCRIPTOR nobody;
  InitializeSecurityDescriptor(&nobody, SECURITY_DESCRIPTOR_REVISION);
  ACL empty;
  InitializeAcl(&empty, sizeof(empty), ACL_REVISION);
  SetSecurityDescriptorDacl(&nobody, TRUE, &empty, FALSE);
  ASSERT_EQ(RegSetKeySecurity(denied, DACL_SECURITY_INFORMATION, &nobody), ERROR_SUCCESS);
  RegCloseKey(denied);

  ASSERT_EQ(Install(Spec(inst_)), (int)kExitInstalled);
  EXPECT_EQ(Value(HKEY_CURRENT_USER, key_, "UninstallString"), "\"" + Uninstaller(inst_) + "\"");
  EXPECT_EQ(Value(HKEY_CURRENT_USER, key_, "DisplayName"), name_);
  EXPECT_NE(Output("uninstaller.exe --list").find("QUIB." + name_ + "|||" + name_ + "\n"),
            std::string::npos);
  EXPECT_EQ(Uninstall(Uninstaller(inst_), "/quiet"), (int)kExitInstalled) << log_;
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key_));
  EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Names that no key or file name may hold: each such character is "_",
// and an empty Name is "Unnamed package".
TEST_F(UninstallTest, ANameThatCannotBeAKeyOrAFileNameIsMadeOne) {
  const struct {
    std::string name, made;
  } cases[] = {
      {"", "Unnamed package"},
      {"Split\\Name/With:All*The?\"Bad<Ones>|", "Split_Name_With_All_The__Bad_Ones__"},
      {"Tab\tand a dot.", "Tab_and a dot."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.made);
    PackageSpec spec = Spec(inst_);
    spec.name = c.name;
    ASSERT_EQ(Install(spec), (int)kExitInstalled);
    const std::string key = kUninstallKey + "QUIB." + c.made;
    const std::string uninstaller = inst_ + "\\Uninstall " + c.made + ".exe";
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "DisplayName"), c.name.empty() ? c.made : c.name);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, key, "UninstallString"), "\"" + uninstaller + "\"");
    EXPECT_EQ(Uninstall(uninstaller, "/quiet"), (int)kExitInstalled) << log_;
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key));
    EXPECT_EQ(GetFileAttributesA(inst_.c_str()), INVALID_FILE_ATTRIBUTES);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
  }
}

// A run that places nothing, or that ends in failure, writes neither.
TEST_F(UninstallTest, ARunThatPlacesNothingOrFailsLeavesNoEntry) {
  ASSERT_TRUE(CreateDirectoryA(inst_.c_str(), nullptr));
  const std::string held = inst_ + "\\new";  // a file where a directory must go
  WriteFile(held, "in the way");
  EXPECT_EQ(Install(Spec(inst_)), (int)kExitFailed);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key_));
  PackageSpec empty = Spec(inst_);
  empty.files.clear();
  EXPECT_EQ(Install(empty), (int)kExitInstalled);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key_));
  EXPECT_EQ(ReadFile(Uninstaller(inst_)), kMissing);
}

}  // namespace
}  // namespace quib
