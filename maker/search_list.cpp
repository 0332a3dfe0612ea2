/*
 * Collects the results of a file search in one growing array, sorts them once and then hands them
 * out through a running index. The calls come in a fixed order: create, append, perhaps reduce to
 * one entry, sort and take the first, then take the rest. Where appending or sorting returns null
 * the list is already freed, so the caller must not release it again.
 */
#include "maker/search_list.h"

#include <stdlib.h>
#include <string.h>

#include "maker/name_rules.h"

namespace quib {

// The open search of disk.h: its entries, and the next one to hand out.
struct FindHandle {
  FindData* items;
  int count;
  int capacity;
  int next;
};

FindHandle* NewSearchList() {
  return static_cast<FindHandle*>(calloc(1, sizeof(FindHandle)));
}

FindHandle* AppendFound(FindHandle* search, const FindData& item) {
  if (search->count == search->capacity) {
    const int capacity = search->capacity == 0 ? 16 : search->capacity * 2;
    // realloc leaves the old block alone when it fails, so its result is held apart until known to
    // be good; otherwise there would be nothing left to free.
    void* grown = realloc(search->items, (size_t)capacity * sizeof(FindData));
    if (grown == nullptr) {
      SearchListDone(search);
      return nullptr;
    }
    search->items = static_cast<FindData*>(grown);
    search->capacity = capacity;
  }
  search->items[search->count++] = item;
  return search;
}

void KeepOnlyTheNamedEntry(FindHandle* search, const char* name) {
  if (search->count < 2) return;
  int keep = 0;
  for (int i = 0; i < search->count; ++i) {
    // An exact match on the spelling found ends the search at once. Until then `keep` holds the
    // entry that sorts first so far.
    if (strcmp(search->items[i].found, name) == 0) {
      keep = i;
      break;
    }
    if (CompareFoundNames(search->items[i].name, search->items[keep].name) < 0) keep = i;
  }
  search->items[0] = search->items[keep];
  search->count = 1;
}

// qsort's comparison of two found entries: the order of CompareFoundNames.
static int CompareFound(const void* a, const void* b) {
  return CompareFoundNames(static_cast<const FindData*>(a)->name,
                           static_cast<const FindData*>(b)->name);
}

FindHandle* SortAndTakeFirst(FindHandle* search, FindData* data) {
  if (search->count == 0) {
    SearchListDone(search);
    return nullptr;
  }
  qsort(search->items, (size_t)search->count, sizeof(FindData), CompareFound);
  *data = search->items[search->next++];
  return search;
}

int SearchListNext(FindHandle* search, FindData* data) {
  if (search->next >= search->count) return 0;
  *data = search->items[search->next++];
  return 1;
}

void SearchListDone(FindHandle* search) {
  free(search->items);
  free(search);
}

}  // namespace quib
