// The likely intended word for a misspelt one.
#pragma once

#include <string>
#include <vector>

namespace updatecheck {

// The candidate nearest to |word| by edits (insert, delete or change one
// byte, or swap two neighbours), compared without regard to the case of
// ASCII letters, when it is near enough to be a slip: at most 2 edits and
// fewer than half the word's length. Empty when none is.
std::string ClosestName(const std::string& word,
                        const std::vector<std::string>& candidates);

}  // namespace updatecheck
