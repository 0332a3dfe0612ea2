#include "maker/name_case.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "maker/name_rules.h"
#include "maker/text_encoding.h"

namespace quib {

unsigned UpperCaseOfName(unsigned code_point) {
  int low = 0, high = kCasePairCount;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (kCasePairs[middle].lower < code_point) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < kCasePairCount && kCasePairs[low].lower == code_point ? kCasePairs[low].upper
                                                                     : code_point;
}

// Writes the BMP code point `c` as UTF-8 at `out`; returns its length.
static size_t EncodeUtf8(unsigned c, char* out) {
  if (c < 0x80) {
    out[0] = (char)c;
    return 1;
  }
  if (c < 0x800) {
    out[0] = (char)(0xC0 | (c >> 6));
    out[1] = (char)(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = (char)(0xE0 | (c >> 12));
  out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
  out[2] = (char)(0x80 | (c & 0x3F));
  return 3;
}

// The byte that stands for the "$" of a path variable in a key: a control
// character, which no stored name holds.
const char kVariableMark = '\x01';

void NameCaseKey(const char* name, char* key) {
  char utf8[kNameKeySize];
  const bool converted = CodePageToUtf8(PackageCodePage(), name, utf8, sizeof(utf8)) == 0;
  const char* text = converted ? utf8 : name;
  size_t n = 0;
  // Every step below writes at most three bytes for at least one it takes,
  // except a character of four UTF-8 bytes, which is copied as it is.
  const size_t limit = kNameKeySize - 4;
  for (const char* p = text; *p != 0 && n < limit;) {
    const char* variable = PathVariableAt(p);
    if (variable != nullptr) {
      key[n++] = kVariableMark;
      const size_t length = strlen(variable + 1);
      if (n + length >= limit) break;
      memcpy(key + n, variable + 1, length);
      n += length;
      p += length + 1;
      continue;
    }
    const size_t length = converted ? Utf8CharacterLength(p) : 1;
    if (length <= 1) {
      const char c = *p++;
      key[n++] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    } else if (length == 4) {
      memcpy(key + n, p, 4);
      n += 4;
      p += 4;
    } else {
      n += EncodeUtf8(UpperCaseOfName(DecodeUtf8Character(p, length)), key + n);
      p += length;
    }
  }
  key[n] = 0;
}

// FNV-1a of `text`.
static uint32_t HashOf(const char* text) {
  uint32_t hash = 2166136261u;
  for (; *text != 0; ++text) hash = (hash ^ (unsigned char)*text) * 16777619u;
  return hash;
}

// Stored names that the set holds room for at first; it holds twice as many
// slots, and both double.
static const int kFirstStoredNames = 64;

// Ends the program when the set cannot grow, as the file table does.
static void OutOfMemory() {
  printf("Call to malloc() failed! - exiting!\n");
  exit(1);
}

// A copy of `text` on the heap.
static char* CopyOf(const char* text) {
  const size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (copy == nullptr) OutOfMemory();
  memcpy(copy, text, n);
  return copy;
}

// Puts name number `index` into its slot of the table.
static void PlaceInSlot(StoredNames* names, int index) {
  const unsigned mask = (unsigned)names->slot_count - 1;
  unsigned slot = names->names[index].hash & mask;
  while (names->slots[slot] != 0) slot = (slot + 1) & mask;
  names->slots[slot] = index + 1;
}

// Makes room for one more name: the array doubles, and the slots keep at
// least half of them free.
static void Grow(StoredNames* names) {
  if (names->count == names->capacity) {
    const int capacity = names->capacity == 0 ? kFirstStoredNames : names->capacity * 2;
    void* grown = realloc(names->names, (size_t)capacity * sizeof(StoredName));
    if (grown == nullptr) OutOfMemory();
    names->names = static_cast<StoredName*>(grown);
    names->capacity = capacity;
  }
  if (2 * (names->count + 1) <= names->slot_count) return;
  const int slot_count = names->slot_count == 0 ? 2 * kFirstStoredNames : names->slot_count * 2;
  int* slots = static_cast<int*>(calloc((size_t)slot_count, sizeof(int)));
  if (slots == nullptr) OutOfMemory();
  free(names->slots);
  names->slots = slots;
  names->slot_count = slot_count;
  for (int i = 0; i < names->count; ++i) PlaceInSlot(names, i);
}

const char* RecordStoredName(StoredNames* names, const char* name, int line_number,
                             int* earlier_line) {
  char key[kNameKeySize];
  NameCaseKey(name, key);
  const uint32_t hash = HashOf(key);
  if (names->slot_count > 0) {
    const unsigned mask = (unsigned)names->slot_count - 1;
    for (unsigned slot = hash & mask; names->slots[slot] != 0; slot = (slot + 1) & mask) {
      const StoredName& known = names->names[names->slots[slot] - 1];
      if (known.hash != hash || strcmp(known.key, key) != 0) continue;
      if (strcmp(known.name, name) == 0) return nullptr;
      *earlier_line = known.line_number;
      return known.name;
    }
  }
  Grow(names);
  StoredName& added = names->names[names->count];
  added.name = CopyOf(name);
  added.key = CopyOf(key);
  added.hash = hash;
  added.line_number = line_number;
  PlaceInSlot(names, names->count++);
  return nullptr;
}

void FreeStoredNames(StoredNames* names) {
  for (int i = 0; i < names->count; ++i) {
    free(names->names[i].name);
    free(names->names[i].key);
  }
  free(names->names);
  free(names->slots);
  memset(names, 0, sizeof(*names));
}

}  // namespace quib
