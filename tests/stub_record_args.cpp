// Test helper standing in for a post-install command: records how it was
// started, as the file TAG.rec in the directory that QUIB_RECORD_DIR names:
// its command line, its current directory, its creation time, and what its
// current directory held when it started (each file as NAME=SIZE and a
// ";", in the order the system lists them), one a line.
//
//   record_args.exe TAG [--hold]
//
// With --hold it stays until TAG.release appears there (at most 30 s), so
// that a test can see whether the next command waited for it.
//
// A program path that the system cut at a blank leaves the rest of the path
// as TAG, so every character that no file name may hold is recorded as "_":
// started as C:\Program.exe with the command line C:\Program Files\x y\a.exe,
// it records as Files_x.
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  for (char* c = argv[1]; *c != 0; ++c) {
    if (strchr("\\/:*?\"<>|", *c) != nullptr) *c = '_';
  }
  char dir[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("QUIB_RECORD_DIR", dir, sizeof(dir));
  if (n == 0 || n >= sizeof(dir)) return 1;
  char cwd[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof(cwd), cwd);
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const unsigned long long when =
      ((unsigned long long)created.dwHighDateTime << 32) | created.dwLowDateTime;

  char tmp[MAX_PATH * 2], path[MAX_PATH * 2];
  snprintf(tmp, sizeof(tmp), "%s\\%s.tmp", dir, argv[1]);
  snprintf(path, sizeof(path), "%s\\%s.rec", dir, argv[1]);
  FILE* f = fopen(tmp, "wb");
  if (f == nullptr) return 1;
  fprintf(f, "%s\n%s\n%llu\n", GetCommandLineA(), cwd, when);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA("*", &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      fprintf(f, "%s=%lu;", found.cFileName, (unsigned long)found.nFileSizeLow);
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  fprintf(f, "\n");
  fclose(f);
  // Appears whole or not at all.
  MoveFileA(tmp, path);

  if (argc >= 3 && strcmp(argv[2], "--hold") == 0) {
    char release[MAX_PATH * 2];
    snprintf(release, sizeof(release), "%s\\%s.release", dir, argv[1]);
    for (int i = 0; i < 1500 && GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES; ++i) {
      Sleep(20);
    }
  }
  return 0;
}
