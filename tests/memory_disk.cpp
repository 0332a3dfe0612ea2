#include "tests/memory_disk.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

#include "format/text_field.h"
#include "maker/name_rules.h"
#include "maker/search_list.h"
#include "maker/text_encoding.h"
#include "tests/memory_stream.h"

namespace quib_test {

using quib::FindData;
using quib::FindHandle;
using quib::MakerDisk;

// What an entry of the disk is.
enum NodeKind { kFolderNode, kFileNode, kDeviceNode, kPipeNode };

struct MemoryNode {
  std::string name;  // UTF-8
  int kind = kFolderNode;
  bool link = false;       // a link to a folder
  bool locked = false;     // held open by another program without sharing
  bool held = false;       // held open by another program that shares all but deleting
  bool read_only = false;  // write-protected
  std::string bytes;
  // The stream that wrote the file, whose bytes the file holds once it is
  // closed; null for a file set up with its bytes.
  StreamBytes* written = nullptr;
  std::vector<std::unique_ptr<MemoryNode>> children;
};

namespace {

// Room for a name while it is resolved.
const size_t kNameRoom = quib::kSystemPathSize;

MemoryDisk* DiskOf(void* context) {
  return static_cast<MemoryDisk*>(context);
}

// The entry of `folder` named `name` apart from letter case, or null.
MemoryNode* Child(const MemoryNode* folder, const std::string& name) {
  for (const auto& child : folder->children) {
    if (quib::SameNameIgnoringCase(child->name.c_str(), name.c_str())) return child.get();
  }
  return nullptr;
}

// Takes the entry `node` out of `folder` and returns it.
std::unique_ptr<MemoryNode> Detach(MemoryNode* folder, const MemoryNode* node) {
  for (auto it = folder->children.begin(); it != folder->children.end(); ++it) {
    if (it->get() != node) continue;
    std::unique_ptr<MemoryNode> taken = std::move(*it);
    folder->children.erase(it);
    return taken;
  }
  return nullptr;
}

// Puts `node` into `folder` in place of any entry of its name.
MemoryNode* Attach(MemoryNode* folder, std::unique_ptr<MemoryNode> node) {
  MemoryNode* old = Child(folder, node->name);
  if (old != nullptr) Detach(folder, old);
  folder->children.push_back(std::move(node));
  return folder->children.back().get();
}

// What a file holds.
std::string Contents(const MemoryNode* node) {
  return node->written != nullptr ? WrittenBytes(node->written) : node->bytes;
}

// The components of a set-up path, at either slash.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/' && c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// A name of the maker resolved on the disk.
struct Resolved {
  int error = 0;                 // 0, or the errno value of the failure
  MemoryNode* folder = nullptr;  // the folder that holds the entry, or would
  MemoryNode* node = nullptr;    // the entry, or null when there is none
  std::string leaf;              // the entry's name as given, UTF-8
  bool names_folder = false;     // the name ended with a separator
  bool folder_missing = false;   // `error` is ENOENT as a folder on the way is missing
};

// The name `path` in UTF-8 and without its drive, into `out`. Returns 0, or
// the errno value.
int TakeName(const char* path, int names, char* out, size_t cap) {
  if (names == quib::kCodePageName) {
    if (quib::CodePageToUtf8(quib::PackageCodePage(), path, out, cap) != 0) return ENOENT;
  } else if (strlen(path) >= cap) {
    return ENAMETOOLONG;
  } else {
    quib::SetField(out, cap, path);
  }
  // The drive: this volume.
  if (((out[0] | 0x20) >= 'a' && (out[0] | 0x20) <= 'z') && out[1] == ':') {
    memmove(out, out + 2, strlen(out + 2) + 1);
  }
  return 0;
}

// Walks the folders of the normalized `folders` ("/"-separated, from the
// root when it starts with "/", else from the current folder). Returns the
// folder, or null when one is missing or is no folder.
MemoryNode* WalkFolders(MemoryDisk* disk, const std::string& folders) {
  std::vector<MemoryNode*> path = {disk->root.get()};
  if (folders.empty() || folders[0] != '/') path.push_back(disk->current);
  for (const std::string& part : Components(folders)) {
    if (part == ".") continue;
    if (part == "..") {
      if (path.size() > 1) path.pop_back();
      continue;
    }
    MemoryNode* next = Child(path.back(), part);
    if (next == nullptr || next->kind != kFolderNode) return nullptr;
    path.push_back(next);
  }
  return path.back();
}

// Resolves `path` (in the terms `names`) as Windows resolves a name to open.
Resolved Resolve(MemoryDisk* disk, const char* path, int names) {
  Resolved r;
  char name[kNameRoom];
  char normalized[kNameRoom];
  r.error = TakeName(path, names, name, sizeof(name));
  if (r.error != 0) return r;
  const int result =
      quib::NormalizeWindowsPath(name, quib::kNameForOpen, normalized, sizeof(normalized));
  if (result != quib::kPathOk) {
    r.error = result == quib::kPathTooLong ? ENAMETOOLONG : ENOENT;
    return r;
  }
  for (const char* p = normalized; *p != 0; ++p) {
    if (quib::IsForbiddenInName(*p) || *p == ':') {
      r.error = EINVAL;
      return r;
    }
  }
  std::string text = normalized;
  if (text.size() > 1 && text.back() == '/') {
    r.names_folder = true;
    text.pop_back();
  }
  if (text == "/" || text == ".") {
    r.node = text == "/" ? disk->root.get() : disk->current;
    return r;
  }
  const size_t slash = text.rfind('/');
  r.leaf = slash == std::string::npos ? text : text.substr(slash + 1);
  r.folder = WalkFolders(disk, slash == std::string::npos ? "." : text.substr(0, slash + 1));
  if (r.folder == nullptr) {
    r.error = ENOENT;
    r.folder_missing = true;
    return r;
  }
  if (r.leaf == "..") {
    r.node = WalkFolders(disk, text);
  } else {
    r.node = Child(r.folder, r.leaf);
  }
  return r;
}

// The errno value with which a name that ends with a separator is refused:
// it names a folder, or nothing.
int FolderNameError(const Resolved& r) {
  return r.node == nullptr ? ENOENT : r.node->kind == kFolderNode ? EACCES : EINVAL;
}

// A stream that writes the file `node`, which it empties.
FILE* WriteNode(MemoryDisk* disk, MemoryNode* node) {
  StreamBytes* held = nullptr;
  FILE* f = OpenBytesToWrite(&held);
  disk->streams.push_back(held);
  if (f == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  node->bytes.clear();
  node->written = held;
  return f;
}

FILE* OpenRead(void* context, const char* path, int names) {
  MemoryDisk* disk = DiskOf(context);
  const Resolved r = Resolve(disk, path, names);
  errno = r.error != 0                  ? r.error
          : r.names_folder              ? FolderNameError(r)
          : r.node == nullptr           ? ENOENT
          : r.node->kind == kFolderNode ? EACCES
          : r.node->kind != kFileNode   ? EINVAL
          : r.node->locked              ? EACCES
                                        : 0;
  if (errno != 0) return nullptr;
  StreamBytes* held = nullptr;
  FILE* f = OpenBytesToRead(Contents(r.node), &held);
  disk->streams.push_back(held);
  if (f == nullptr) errno = ENOMEM;
  return f;
}

int Probe(void* context, const char* path, int* is_device) {
  *is_device = 0;
  const Resolved r = Resolve(DiskOf(context), path, quib::kCodePageName);
  // A missing file may be created; why a folder before it is missing is
  // told when the file beside it cannot be.
  if (r.folder_missing && !r.names_folder) return 0;
  if (r.error != 0) return r.error;
  if (r.names_folder) return FolderNameError(r);
  if (r.node == nullptr) return 0;
  if (r.node->kind == kFolderNode) return EACCES;
  if (r.node->kind == kDeviceNode) {
    *is_device = 1;
    return 0;
  }
  if (r.node->kind == kPipeNode) return EINVAL;
  return r.node->locked || r.node->read_only ? EACCES : 0;
}

FILE* OpenWrite(void* context, const char* path) {
  MemoryDisk* disk = DiskOf(context);
  const Resolved r = Resolve(disk, path, quib::kCodePageName);
  errno = r.error != 0                          ? r.error
          : r.names_folder                      ? FolderNameError(r)
          : r.node == nullptr                   ? 0
          : r.node->kind == kFolderNode         ? EACCES
          : r.node->kind == kPipeNode           ? EINVAL
          : r.node->locked || r.node->read_only ? EACCES
                                                : 0;
  if (errno != 0) return nullptr;
  MemoryNode* node = r.node;
  if (node == nullptr) {
    std::unique_ptr<MemoryNode> made(new MemoryNode);
    made->name = r.leaf;
    made->kind = kFileNode;
    node = Attach(r.folder, std::move(made));
  }
  return WriteNode(disk, node);
}

int FolderBeside(void*, const char* path, char* folder, size_t cap) {
  const size_t n = quib::WindowsFolderLength(path);
  if (n >= cap) return ENAMETOOLONG;
  memcpy(folder, path, n);
  folder[n] = 0;
  return 0;
}

FILE* CreateNew(void* context, const char* name) {
  MemoryDisk* disk = DiskOf(context);
  const Resolved r = Resolve(disk, name, quib::kCodePageName);
  errno = r.error != 0 ? r.error : r.node != nullptr || r.names_folder ? EEXIST : 0;
  if (errno != 0) return nullptr;
  std::unique_ptr<MemoryNode> made(new MemoryNode);
  made->name = r.leaf;
  made->kind = kFileNode;
  return WriteNode(disk, Attach(r.folder, std::move(made)));
}

int Replace(void* context, const char* temp, const char* path) {
  MemoryDisk* disk = DiskOf(context);
  const Resolved from = Resolve(disk, temp, quib::kCodePageName);
  if (from.error != 0) return from.error;
  if (from.node == nullptr || from.node->kind != kFileNode) return ENOENT;
  const Resolved to = Resolve(disk, path, quib::kCodePageName);
  if (to.error != 0) return to.error;
  if (to.names_folder) return FolderNameError(to);
  if (to.node != nullptr && (to.node->kind != kFileNode || to.node->locked || to.node->held)) {
    return EACCES;
  }
  if (to.node == from.node) return 0;
  std::unique_ptr<MemoryNode> moved = Detach(from.folder, from.node);
  moved->name = to.leaf;
  Attach(to.folder, std::move(moved));
  return 0;
}

void Remove(void* context, const char* temp) {
  const Resolved r = Resolve(DiskOf(context), temp, quib::kCodePageName);
  if (r.error == 0 && r.node != nullptr && r.node->kind == kFileNode && !r.node->locked &&
      !r.node->held) {
    Detach(r.folder, r.node);
  }
}

// Appends the entry `name` of the kind and flags given to `search`, in the
// package code page as a search of the system gives it. Returns the search,
// or null when it could not grow.
FindHandle* AppendEntry(FindHandle* search, const std::string& name, int kind, bool link) {
  FindData item;
  memset(&item, 0, sizeof(item));
  if (name.size() >= sizeof(item.found)) return search;
  quib::SetField(item.found, sizeof(item.found), name.c_str());
  // A name too long for a path field in the code page cannot be stored,
  // nor opened by Windows: it is not found.
  if (quib::FoundNameToCodePage(item.found, item.name, sizeof(item.name), &item.refusal) != 0 &&
      item.refusal.reason == quib::kTextTooLong) {
    return search;
  }
  item.is_directory = kind == kFolderNode;
  item.is_special = kind == kDeviceNode || kind == kPipeNode;
  item.is_link = link;
  return quib::AppendFound(search, item);
}

FindHandle* FindFirst(void* context, const char* pattern, FindData* data) {
  MemoryDisk* disk = DiskOf(context);
  char name[kNameRoom];
  char normalized[kNameRoom];
  if (TakeName(pattern, quib::kCodePageName, name, sizeof(name)) != 0 ||
      quib::NormalizeWindowsPath(name, quib::kNameForSearch, normalized, sizeof(normalized)) !=
          quib::kPathOk) {
    return nullptr;
  }
  const std::string text = normalized;
  const size_t slash = text.rfind('/');
  const std::string folders = slash == std::string::npos ? "." : text.substr(0, slash + 1);
  const std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
  // A search needs a name to look for. Wildcards may stand in it, but no
  // other character that Windows forbids, and none in the folders.
  if (mask.empty()) return nullptr;
  for (char c : folders) {
    if (quib::IsForbiddenInName(c) || c == ':') return nullptr;
  }
  for (char c : mask) {
    if ((quib::IsForbiddenInName(c) && !quib::IsWildcard(c)) || c == ':') return nullptr;
  }
  char expression[kNameRoom];
  if (!quib::PrepareSearchExpression(mask.c_str(), expression, sizeof(expression))) return nullptr;
  MemoryNode* folder = WalkFolders(disk, folders);
  if (folder == nullptr) return nullptr;
  FindHandle* search = quib::NewSearchList();
  // A drive's root folder has no "." and ".." entries on Windows.
  if (folder != disk->root.get()) {
    for (const char* dots : {".", ".."}) {
      if (search != nullptr && quib::MatchesExpression(expression, dots)) {
        search = AppendEntry(search, dots, kFolderNode, false);
      }
    }
  }
  for (const auto& child : folder->children) {
    if (search == nullptr) break;
    if (!quib::MatchesExpression(expression, child->name.c_str())) continue;
    search = AppendEntry(search, child->name, child->kind, child->link);
  }
  if (search == nullptr) return nullptr;
  if (!quib::HasWildcards(mask.c_str())) quib::KeepOnlyTheNamedEntry(search, mask.c_str());
  return quib::SortAndTakeFirst(search, data);
}

}  // namespace

MemoryDisk::MemoryDisk() : root(new MemoryNode) {
  std::unique_ptr<MemoryNode> work(new MemoryNode);
  work->name = kCurrentFolder;
  current = Attach(root.get(), std::move(work));
  disk = {
      this,                  // context
      OpenRead,              // open_read
      Probe,                 // probe
      OpenWrite,             // open_write
      FolderBeside,          // folder_beside
      CreateNew,             // create_new
      Replace,               // replace
      Remove,                // remove
      FindFirst,             // find_first
      quib::SearchListNext,  // find_next
      quib::SearchListDone,  // find_done
  };
}

MemoryDisk::~MemoryDisk() {
  for (StreamBytes* held : streams) FreeStreamBytes(held);
}

// Whether the set-up path `path` starts at the root.
static bool IsRooted(const std::string& path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

// Makes the entry at the set-up path `path` as `kind`, with each missing
// folder on its way, in place of what is there.
static MemoryNode* Make(MemoryDisk* disk, const std::string& path, int kind) {
  const std::vector<std::string> parts = Components(path);
  MemoryNode* folder = IsRooted(path) ? disk->root.get() : disk->current;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    MemoryNode* next = Child(folder, parts[i]);
    if (next == nullptr || next->kind != kFolderNode) {
      std::unique_ptr<MemoryNode> made(new MemoryNode);
      made->name = parts[i];
      next = Attach(folder, std::move(made));
    }
    folder = next;
  }
  if (parts.empty()) return folder;
  MemoryNode* existing = Child(folder, parts.back());
  if (existing != nullptr && existing->kind == kind && kind == kFolderNode) return existing;
  std::unique_ptr<MemoryNode> made(new MemoryNode);
  made->name = parts.back();
  made->kind = kind;
  return Attach(folder, std::move(made));
}

// The entry at the set-up path `path`, or null.
static MemoryNode* Find(const MemoryDisk* disk, const std::string& path) {
  MemoryNode* node = IsRooted(path) ? disk->root.get() : disk->current;
  for (const std::string& part : Components(path)) {
    if (node->kind != kFolderNode) return nullptr;
    node = Child(node, part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

void MemoryDisk::AddFolder(const std::string& path) {
  Make(this, path, kFolderNode);
}

void MemoryDisk::AddFile(const std::string& path, const std::string& bytes) {
  Make(this, path, kFileNode)->bytes = bytes;
}

void MemoryDisk::AddDevice(const std::string& path) {
  Make(this, path, kDeviceNode);
}

void MemoryDisk::AddPipe(const std::string& path) {
  Make(this, path, kPipeNode);
}

void MemoryDisk::AddFolderLink(const std::string& path) {
  Make(this, path, kFolderNode)->link = true;
}

void MemoryDisk::Lock(const std::string& path) {
  MemoryNode* node = Find(this, path);
  if (node != nullptr) node->locked = true;
}

void MemoryDisk::HoldOpen(const std::string& path) {
  MemoryNode* node = Find(this, path);
  if (node != nullptr) node->held = true;
}

void MemoryDisk::MakeReadOnly(const std::string& path) {
  MemoryNode* node = Find(this, path);
  if (node != nullptr) node->read_only = true;
}

std::string MemoryDisk::Bytes(const std::string& path) const {
  const MemoryNode* node = Find(this, path);
  return node != nullptr && node->kind == kFileNode ? Contents(node) : "<missing>";
}

std::vector<std::string> MemoryDisk::Names(const std::string& path) const {
  std::vector<std::string> names;
  const MemoryNode* node = Find(this, path);
  if (node == nullptr || node->kind != kFolderNode) return names;
  for (const auto& child : node->children) names.push_back(child->name);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return quib::CompareFoundNames(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

}  // namespace quib_test
