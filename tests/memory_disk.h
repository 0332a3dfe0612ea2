// A disk held in memory for the maker's tests: one Windows volume behind
// the seam of maker/disk.h, so that the script reader, the file table and
// the QUIBfile's output run without touching a disk, and alike on either
// platform. It keeps Windows's rules where the maker relies on them: names
// resolved as NormalizeWindowsPath resolves them, either slash between
// them, letter case ignored (ASCII letters; no folder holds two names that
// differ only in case), a drive "C:" in front naming the volume, "." and
// ".." in every folder's search but the root's, and searches sorted by
// CompareFoundNames. Names are held in UTF-8, as a file system gives them,
// and reach the maker in the package code page.
//
// The current folder is kCurrentFolder, in the volume's root: "a.txt" and
// "C:a.txt" name the same file there, "\a.txt" and "C:\a.txt" one in the
// root.
#ifndef QUIB_TESTS_MEMORY_DISK_H_
#define QUIB_TESTS_MEMORY_DISK_H_

#include <memory>
#include <string>
#include <vector>

#include "maker/disk.h"

namespace quib_test {

struct MemoryNode;
struct StreamBytes;

// The name of the current folder, in the root.
const char kCurrentFolder[] = "work";

// The disk, empty but for its root folder. Its `disk` is the seam to pass
// to the maker; it lives as long as the MemoryDisk does.
struct MemoryDisk {
  MemoryDisk();
  ~MemoryDisk();
  MemoryDisk(const MemoryDisk&) = delete;
  MemoryDisk& operator=(const MemoryDisk&) = delete;

  // The setting up, with UTF-8 names and either slash, relative to the
  // current folder or, with a slash in front, to the root: each missing
  // folder on the way is made, and an entry that is there is replaced.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, const std::string& bytes);
  // A device, which takes a QUIBfile as the null device does.
  void AddDevice(const std::string& path);
  // What no Windows volume holds, as a POSIX pipe: found, never opened.
  void AddPipe(const std::string& path);
  // A link to a folder, which a search reports as a folder and a link.
  void AddFolderLink(const std::string& path);
  // Makes the entry at `path` refuse, with EACCES, to be opened, written,
  // replaced or removed, as a file that another program holds open
  // without sharing.
  void Lock(const std::string& path);
  // Makes the file at `path` refuse, with EACCES, to be replaced or
  // removed, while it opens: a file that another program holds open,
  // sharing its reading and writing but not its deletion.
  void HoldOpen(const std::string& path);
  // Makes the file at `path` write-protected: probe refuses it with EACCES.
  void MakeReadOnly(const std::string& path);

  // What the file at `path` holds, or "<missing>" when no file is there; a
  // file that the maker wrote, once its stream is closed.
  std::string Bytes(const std::string& path) const;
  // The names of the entries of the folder `path`, as held, in the order
  // of CompareFoundNames; empty for what is not a folder.
  std::vector<std::string> Names(const std::string& path) const;

  quib::MakerDisk disk;
  std::unique_ptr<MemoryNode> root;
  MemoryNode* current;                // the current folder, in `root`
  std::vector<StreamBytes*> streams;  // of every stream opened, released with the disk
};

}  // namespace quib_test

#endif  // QUIB_TESTS_MEMORY_DISK_H_
