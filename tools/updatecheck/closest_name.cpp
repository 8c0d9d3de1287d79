/*
 * Finds the candidate that a misspelt word most likely stands for, by filling a table of edit
 * distances for each candidate and keeping the smallest that passes two limits.
 */
#include "tools/updatecheck/closest_name.h"

#include <algorithm>

#include "tools/updatecheck/names.h"

namespace updatecheck {
namespace {

// Edits between |a| and |b| (optimal string alignment distance).
size_t EditDistance(const std::string& a, const std::string& b) {
  // Cell i, j holds the edits between the first i bytes of one word and the first j of the other.
  std::vector<std::vector<size_t>> d(a.size() + 1,
                                     std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two swapped neighbours cost one edit, so "teh" is 1 away from "the", not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string ClosestName(const std::string& word,
                        const std::vector<std::string>& candidates) {
  const std::string lower = AsciiLower(word);
  std::string best;
  size_t best_distance = 3;
  for (const std::string& candidate : candidates) {
    const size_t distance = EditDistance(lower, AsciiLower(candidate));
    // The strict comparison keeps the earlier candidate on a tie. Two edits need a word of at
    // least 5 bytes, one edit at least 3.
    if (distance < best_distance && 2 * distance < word.size()) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace updatecheck
