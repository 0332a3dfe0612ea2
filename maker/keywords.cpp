#include "maker/keywords.h"

#include <string.h>

#include "maker/explain.h"

namespace quib {

const Keyword kKeywords[kKeywordCount] = {
    {"Name", "a text"},
    {"Text", "a text"},
    {"OutFile", "a file name"},
    {"DefaultDir", "a directory"},
    {"SetOutPath", "a directory, or -"},
    {"AddFile", "a file pattern"},
    {"AddTree", "a folder"},
    {"ExecFile", "a command line"},
    {"Silent", "none"},
};

// The longest keyword, "SetOutPath" and "DefaultDir".
const size_t kLongestKeyword = 10;

// `c` with the letters A to Z made lower case, as the reader folds
// keywords; every other byte as it is.
static char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// Whether the `length` bytes of `text` are the first `length` of
// `keyword`, apart from the case of the ASCII letters.
static bool SameStart(const char* text, size_t length, const char* keyword) {
  if (strlen(keyword) < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (FoldAscii(text[i]) != FoldAscii(keyword[i])) return false;
  }
  return true;
}

const Keyword* FindKeyword(const char* word, size_t length) {
  for (const Keyword& keyword : kKeywords) {
    if (strlen(keyword.name) == length && SameStart(word, length, keyword.name)) return &keyword;
  }
  return nullptr;
}

int KeywordDistance(const char* word, size_t length, const char* keyword) {
  const size_t m = strlen(keyword);
  if (length > kMaxMisspelling || m > kLongestKeyword) return kKeywordDistanceCap;
  // d[i][j]: the edits that turn the first i bytes of the word into the
  // first j of the keyword; three rows are enough for a swap.
  int rows[3][kLongestKeyword + 1];
  for (size_t j = 0; j <= m; ++j) rows[0][j] = (int)j;
  for (size_t i = 1; i <= length; ++i) {
    int* row = rows[i % 3];
    const int* above = rows[(i - 1) % 3];
    const int* two_above = rows[(i + 1) % 3];
    row[0] = (int)i;
    for (size_t j = 1; j <= m; ++j) {
      const char a = FoldAscii(word[i - 1]), b = FoldAscii(keyword[j - 1]);
      int best = above[j - 1] + (a == b ? 0 : 1);
      if (above[j] + 1 < best) best = above[j] + 1;
      if (row[j - 1] + 1 < best) best = row[j - 1] + 1;
      if (i > 1 && j > 1 && a == FoldAscii(keyword[j - 2]) && FoldAscii(word[i - 2]) == b &&
          two_above[j - 2] + 1 < best) {
        best = two_above[j - 2] + 1;
      }
      row[j] = best;
    }
  }
  const int distance = rows[length % 3][m];
  return distance < kKeywordDistanceCap ? distance : kKeywordDistanceCap;
}

// Whether the `length` bytes of `word` hold the letters of `keyword` in
// their order, apart from letter case, with at most `extra` others.
static bool HoldsInOrder(const char* word, size_t length, const char* keyword, size_t extra) {
  const size_t m = strlen(keyword);
  if (length < m || length - m > extra) return false;
  size_t j = 0;
  for (size_t i = 0; i < length && j < m; ++i) {
    if (FoldAscii(word[i]) == FoldAscii(keyword[j])) ++j;
  }
  return j == m;
}

// Whether the `length` bytes of `word`, at least four, begin `keyword`.
static bool Begins(const char* word, size_t length, const char* keyword) {
  return length >= 4 && length < strlen(keyword) && SameStart(word, length, keyword);
}

const Keyword* NearestKeyword(const char* word, size_t length) {
  const Keyword* nearest = nullptr;
  int nearest_distance = kKeywordDistanceCap;
  for (const Keyword& keyword : kKeywords) {
    const int distance = KeywordDistance(word, length, keyword.name);
    const int near_enough = 1 + (int)strlen(keyword.name) / 4;
    if (distance > 0 && distance <= near_enough && distance < nearest_distance) {
      nearest = &keyword;
      nearest_distance = distance;
    }
  }
  if (nearest != nullptr || FindKeyword(word, length) != nullptr) return nearest;
  for (const Keyword& keyword : kKeywords) {
    const size_t n = strlen(keyword.name);
    if (HoldsInOrder(word, length, keyword.name, 1 + n / 2) || Begins(word, length, keyword.name)) {
      return &keyword;
    }
  }
  return nullptr;
}

// Whether `c` may stand inside a word: an ASCII letter or digit, "_", or a
// byte of a character beyond ASCII.
static bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (unsigned char)c >= 0x80;
}

// Length of the run of tabs and spaces at the start of `text`.
static size_t BlanksLength(const char* text) {
  return strspn(text, "\t ");
}

void ExplainInvalidToken(const char* word, const char* rest) {
  if (*word == '\t') {
    // Name the statement that the tab stands before, which may come after
    // the space at which the reader ended the word.
    const char* next = word + BlanksLength(word);
    if (*next == 0) next = rest + BlanksLength(rest);
    const size_t n = strcspn(next, "\t ");
    if (n == 0) {
      Explain("The line holds a tab, which is no space: a blank line may hold spaces only\n");
    } else {
      Explain("A tab stands before \"%.*s\": indent a statement with spaces, or not at all\n",
              (int)n, next);
    }
    return;
  }
  const Keyword* alone = FindKeyword(word, strlen(word));
  if (alone != nullptr && strcmp(alone->name, "Silent") == 0) {
    Explain("\"%s\" alone must be written \"Silent\", in that letter case\n", word);
    return;
  }
  if (alone != nullptr) {
    Explain("\"%s\" needs its argument, %s, after a space\n", word, alone->argument);
    return;
  }
  // A keyword with something else than a space behind it: a tab, or a
  // mark such as "=" or ":".
  for (const Keyword& keyword : kKeywords) {
    const size_t n = strlen(keyword.name);
    if (strlen(word) <= n || !SameStart(word, n, keyword.name) || IsWordByte(word[n])) continue;
    if (word[n] == '\t') {
      Explain("A tab separates \"%.*s\" from its argument: write a space there\n", (int)n, word);
    } else {
      Explain("\"%s\" is not a keyword: write a space between \"%.*s\" and its argument\n", word,
              (int)n, word);
    }
    return;
  }
  // What the reader would have taken as the word, had the tab been a space.
  const size_t n = strcspn(word, "\t");
  const Keyword* nearest = NearestKeyword(word, n);
  if (nearest != nullptr) {
    Explain("\"%.*s\" is not a keyword: did you mean %s?\n", (int)n, word, nearest->name);
    return;
  }
  Explain("\"%.*s\" is not a keyword: the keywords are", (int)n, word);
  for (int i = 0; i < kKeywordCount; ++i) {
    const char* lead = i == 0 ? " " : i == kKeywordCount - 1 ? " and " : ", ";
    Explain("%s%s", lead, kKeywords[i].name);
  }
  Explain("\n");
}

}  // namespace quib
