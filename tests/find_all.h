// Lists what a search of the maker's platform layer hands out.
#ifndef QUIB_TESTS_FIND_ALL_H_
#define QUIB_TESTS_FIND_ALL_H_

#include <string>

#include "maker/platform.h"
#include "maker/search_list.h"

namespace quib_test {

// Every name a search for `pattern` finds, in the order handed out, each
// followed by a blank: directories with "/", what is neither a file nor a
// directory with "|". "<none>" when the search finds nothing.
inline std::string FindAll(const char* pattern) {
  quib::FindData data;
  quib::FindHandle* search = quib::FindFirst(pattern, &data);
  if (search == nullptr) return "<none>";
  std::string names;
  do {
    names += std::string(data.name) + (data.is_directory ? "/" : data.is_special ? "|" : "") + " ";
  } while (quib::FindNext(search, &data));
  quib::FindDone(search);
  return names;
}

}  // namespace quib_test

#endif  // QUIB_TESTS_FIND_ALL_H_
