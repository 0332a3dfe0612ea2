// What a file search found, gathered whole and sorted before the first entry
// is handed out: the file system's own order differs from one kind of volume
// to the next, and the QUIBfile must not.
#ifndef QUIB_MAKER_SEARCH_LIST_H_
#define QUIB_MAKER_SEARCH_LIST_H_

#include "maker/platform.h"

namespace quib {

// The open search of platform.h: its entries, and the next one to hand out.
struct FindHandle {
  FindData* items;
  int count;
  int capacity;
  int next;
};

// Starts an empty list. Returns null when there is no memory for it.
FindHandle* NewSearchList();

// Appends a copy of `item` and returns the search. Returns null, releasing
// the list, when it cannot grow: without the whole list there is no sorted
// order to give.
FindHandle* AppendFound(FindHandle* search, const FindData& item);

// Sorts the list with CompareFoundNames and takes its first entry into
// `data`; FindNext hands out the others. Returns the search, or null,
// releasing the list, when it is empty.
FindHandle* SortAndTakeFirst(FindHandle* search, FindData* data);

}  // namespace quib

#endif  // QUIB_MAKER_SEARCH_LIST_H_
