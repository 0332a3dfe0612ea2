// The QUIBscript's keywords, and what the maker tells an author whose line
// the reader cannot take for a statement: the word it stopped at, and how
// to write the line instead.
#ifndef QUIB_MAKER_KEYWORDS_H_
#define QUIB_MAKER_KEYWORDS_H_

#include <stddef.h>

namespace quib {

// One keyword of the language, as the manual spells it.
struct Keyword {
  const char* name;      // "AddFile"
  const char* argument;  // what its argument is, for messages: "a file pattern"
};

// Every keyword, in the order in which the manual lists them.
const int kKeywordCount = 9;
extern const Keyword kKeywords[kKeywordCount];

// The keyword that `word` (`length` bytes) is apart from the case of the
// ASCII letters, or null.
const Keyword* FindKeyword(const char* word, size_t length);

// The number of single-character edits (a character inserted, removed or
// replaced, or two neighbours swapped) that turn the `length` bytes of
// `word` into `keyword`, with the ASCII letters compared without case.
// Counts at most kKeywordDistanceCap: a larger distance, and any word of
// more than kMaxMisspelling bytes, gives kKeywordDistanceCap.
const int kKeywordDistanceCap = 99;
const size_t kMaxMisspelling = 24;
int KeywordDistance(const char* word, size_t length, const char* keyword);

// The keyword that `word` (`length` bytes) most likely stands for: the
// nearest by KeywordDistance, the first in kKeywords among equals, when it
// is at most 1 + its length / 4 edits away (2 for "Name", 3 for
// "SetOutPath"); else the first keyword whose letters the word holds in
// their order with at most 1 + its length / 2 others among them
// ("OutputFile", "DefaultDirectory"), or that the word begins with at least
// four of its letters ("Exec"). Null when none is, or the word is one.
const Keyword* NearestKeyword(const char* word, size_t length);

// Explains on standard error, behind what standard output holds, why the
// reader took a line for an invalid token, and how to write it: `word` is
// the line's first word as the reader split it (from the first character
// that is not a space to the next space, or to the end of the line), and
// `rest` what follows that space (empty for a word alone).
void ExplainInvalidToken(const char* word, const char* rest);

}  // namespace quib

#endif  // QUIB_MAKER_KEYWORDS_H_
