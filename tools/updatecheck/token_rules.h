// The rules about variables: tokens used before a command sets them or
// never set, tokens in arguments that are not expanded, and [begin]'s need
// of GAME_PATH.
#pragma once

#include <string>
#include <vector>

#include "tools/updatecheck/finding.h"
#include "tools/updatecheck/script_walk.h"

namespace updatecheck {

struct Token {
  std::string name;
  size_t offset;  // of its opening marker in the text
};

// The %%NAME%% tokens of |text| as the expansion finds them: from the
// first marker to the next, a marker without its closing one or an empty
// name ending the search.
std::vector<Token> TokensOf(const std::string& text);

void CheckTokens(const std::vector<CommandUse>& uses, Findings* findings);

}  // namespace updatecheck
