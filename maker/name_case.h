// Which stored names Windows holds as one file. Its file systems compare
// names without regard to letter case, for every letter, not only ASCII
// ones: "Index.html" and "index.html", or "Ä.txt" and "ä.txt" in code page
// 1252, are one file there, and a package that holds both installs the
// second over the first. Both makers decide by one table of their own
// (name_case_table.cpp, from tools/name_case_table.py), never by their
// system's casing, so that they refuse the same names.
#ifndef QUIB_MAKER_NAME_CASE_H_
#define QUIB_MAKER_NAME_CASE_H_

#include <stddef.h>
#include <stdint.h>

#include "format/quib_format.h"

namespace quib {

// One letter and its upper case, as Windows compares names.
struct CasePair {
  uint16_t lower;
  uint16_t upper;
};

// Every letter of the package code pages that has an upper case, sorted by
// `lower`; kCasePairCount of them.
extern const CasePair kCasePairs[];
extern const int kCasePairCount;

// The upper case of `code_point` by which Windows compares file names, or
// `code_point` itself when it has none.
unsigned UpperCaseOfName(unsigned code_point);

// Room for a NameCaseKey: each character of a stored name takes at most
// three bytes of UTF-8 there, in upper case too.
const size_t kNameKeySize = 4 * kPathFieldSize;

// Writes into `key` (kNameKeySize bytes) the form of the stored name `name`
// (in the package code page, at most kPathFieldSize - 1 characters) under
// which two names are equal when Windows holds them as one file: in UTF-8, each letter in
// upper case by UpperCaseOfName, and each path variable that the installer
// replaces marked apart from the same letters in another case, which the
// installer leaves as a folder name. A name that does not convert is taken
// byte by byte, with only its ASCII letters folded.
void NameCaseKey(const char* name, char* key);

// One name that StoredNames holds.
struct StoredName {
  char* name;       // malloc'd: the stored name as first added
  char* key;        // malloc'd: its NameCaseKey
  uint32_t hash;    // of `key`
  int line_number;  // of the line that added it
};

// The stored names of one run, one for each NameCaseKey, in a hash table.
// Every member belongs to the functions below; all zero is an empty set.
struct StoredNames {
  StoredName* names;  // malloc'd, `count` in use of `capacity`
  int count;
  int capacity;
  int* slots;      // malloc'd: 0 for a free slot, else an index into `names` plus 1
  int slot_count;  // a power of two, or 0 while there are none
};

// Records the stored name `name` of a file that line `line_number` adds to
// `names`. Returns null when no name added before differs from it only in
// letter case (the same bytes added again are no difference); otherwise
// that earlier name, with its line in `*earlier_line`, and `name` is not
// recorded. When the set cannot grow it prints "Call to malloc() failed! -
// exiting!" and ends the program with exit code 1, as the file table does.
const char* RecordStoredName(StoredNames* names, const char* name, int line_number,
                             int* earlier_line);

// Releases what `names` holds and leaves it empty.
void FreeStoredNames(StoredNames* names);

}  // namespace quib

#endif  // QUIB_MAKER_NAME_CASE_H_
