// What a file search found, gathered whole and sorted before the first entry
// is handed out: the file system's own order differs from one kind of volume
// to the next, and the QUIBfile must not. A disk's find_first (disk.h)
// builds the list with the functions below, and its find_next and
// find_done are SearchListNext and SearchListDone. Only search_list.cpp
// knows what a FindHandle holds.
#ifndef QUIB_MAKER_SEARCH_LIST_H_
#define QUIB_MAKER_SEARCH_LIST_H_

#include "maker/disk.h"

namespace quib {

// Starts an empty list. Returns null when there is no memory for it.
FindHandle* NewSearchList();

// Appends a copy of `item` and returns the search. Returns null, releasing
// the list, when it cannot grow: without the whole list there is no sorted
// order to give.
FindHandle* AppendFound(FindHandle* search, const FindData& item);

// Reduces the list to one entry: the one found as `name` exactly, or else
// the first in CompareFoundNames order. A name without wildcards names one
// entry on a volume that ignores case, even where a file system that does
// not holds the name in several cases.
void KeepOnlyTheNamedEntry(FindHandle* search, const char* name);

// Sorts the list with CompareFoundNames and takes its first entry into
// `data`; SearchListNext hands out the others. Returns the search, or null,
// releasing the list, when it is empty.
FindHandle* SortAndTakeFirst(FindHandle* search, FindData* data);

// Fills `data` with the search's next entry. Returns 1, or 0 when there is
// none left.
int SearchListNext(FindHandle* search, FindData* data);

// Releases the list.
void SearchListDone(FindHandle* search);

}  // namespace quib

#endif  // QUIB_MAKER_SEARCH_LIST_H_
