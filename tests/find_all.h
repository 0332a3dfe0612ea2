// Lists what a search of a disk of the maker (maker/disk.h) hands out.
#ifndef QUIB_TESTS_FIND_ALL_H_
#define QUIB_TESTS_FIND_ALL_H_

#include <string>
#include <vector>

#include "maker/disk.h"
#include "maker/platform.h"

namespace quib_test {

// Every name a search of `disk` for `pattern` finds, in the order handed
// out, each followed by a blank: directories with "/", what is neither a
// file nor a directory with "|". "<none>" when the search finds nothing.
inline std::string FindAll(const char* pattern, const quib::MakerDisk* disk = quib::SystemDisk()) {
  quib::FindData data;
  quib::FindHandle* search = disk->find_first(disk->context, pattern, &data);
  if (search == nullptr) return "<none>";
  std::string names;
  do {
    names += std::string(data.name) + (data.is_directory ? "/" : data.is_special ? "|" : "") + " ";
  } while (disk->find_next(search, &data));
  disk->find_done(search);
  return names;
}

// Every entry a search of `disk` for `pattern` finds, in the order handed
// out, as "name|found|refusal": the name in the package code page, the
// name as the file system gave it, and why the first is no code-page name
// (0 when it is one). Empty when the search finds nothing.
inline std::vector<std::string> FindAllWithRefusals(
    const char* pattern, const quib::MakerDisk* disk = quib::SystemDisk()) {
  std::vector<std::string> found;
  quib::FindData data;
  quib::FindHandle* search = disk->find_first(disk->context, pattern, &data);
  if (search == nullptr) return found;
  do {
    found.push_back(std::string(data.name) + "|" + data.found + "|" +
                    std::to_string(data.refusal.reason));
  } while (disk->find_next(search, &data));
  disk->find_done(search);
  return found;
}

}  // namespace quib_test

#endif  // QUIB_TESTS_FIND_ALL_H_
