// The rules about variables: tokens used before a command sets them or
// never set, tokens in arguments that are not expanded, and [begin]'s need
// of GAME_PATH.
#pragma once

#include <set>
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

// The variables whose value holds no blank whatever the machine: those
// that only [set] sets, each time to a text without blanks or tokens.
std::set<std::string> BlankFreeVariables(const std::vector<CommandUse>& uses);

void CheckTokens(const std::vector<CommandUse>& uses, Findings* findings);

}  // namespace updatecheck
