#include "tools/updatecheck/token_rules.h"

#include <set>

#include "tools/updatecheck/closest_name.h"

namespace updatecheck {

std::vector<Token> TokensOf(const std::string& text) {
  std::vector<Token> tokens;
  size_t from = 0;
  for (;;) {
    const size_t open = text.find("%%", from);
    if (open == std::string::npos) return tokens;
    const size_t close = text.find("%%", open + 2);
    if (close == std::string::npos || close == open + 2) return tokens;
    tokens.push_back(Token{text.substr(open + 2, close - open - 2), open});
    // Searching goes on behind the closing marker, so one marker cannot both end a token and start
    // the next: "x%%A%%B%%" gives only A, at offset 1, because the last marker has no partner.
    from = close + 2;
  }
}

namespace {

// Commands that read SKU creating it: after them %%SKU%% expands to the
// empty text.
bool CreatesSku(const std::string& name) {
  return name == "patchsku6chinesebefore" || name == "patchsku6chineseafter";
}

}  // namespace

std::set<std::string> BlankFreeVariables(const std::vector<CommandUse>& uses) {
  std::set<std::string> set_otherwise;
  std::set<std::string> blank_free;
  for (const CommandUse& use : uses) {
    for (size_t k = 0; k < use.arguments.size(); ++k) {
      const Argument& target = use.arguments[k];
      if (target.form != 'T' || !target.span.closed) continue;
      const bool plain_set =
          use.name == "set" && k + 1 < use.arguments.size() &&
          use.arguments[k + 1].text.find_first_of(" \t\r\n") ==
              std::string::npos &&
          use.arguments[k + 1].text.find("%%") == std::string::npos &&
          use.arguments[k + 1].text.compare(0, 7, "STRING_") != 0;
      (plain_set ? blank_free : set_otherwise).insert(target.text);
    }
  }
  for (const std::string& name : set_otherwise) blank_free.erase(name);
  return blank_free;
}

void CheckTokens(const std::vector<CommandUse>& uses, Findings* findings) {
  std::set<std::string> set_anywhere;
  for (const CommandUse& use : uses) {
    for (const Argument& argument : use.arguments) {
      // A target without its closing mark gives no usable name, so it does not count as setting
      // one.
      if (argument.form == 'T' && argument.span.closed)
        set_anywhere.insert(argument.text);
    }
    if (CreatesSku(use.name)) set_anywhere.insert("SKU");
  }
  const std::vector<std::string> names(set_anywhere.begin(),
                                       set_anywhere.end());
  std::set<std::string> set_so_far;
  for (const CommandUse& use : uses) {
    // An unknown name has no entry: its arguments are not checked, and its targets do not join the
    // names set so far.
    if (use.entry == nullptr) continue;
    const std::string shown = "[" + use.name + "]";
    if (use.name == "begin" && set_so_far.count("GAME_PATH") == 0) {
      findings->Error(use.position,
                      "[begin] needs GAME_PATH, which no command before it "
                      "sets: the update stops there with message 7");
    }
    // The arguments are checked before this command's own targets are added below, so a [set]
    // whose value uses the very variable it sets for the first time is reported.
    for (const Argument& argument : use.arguments) {
      if (argument.form == 'T' || !argument.span.closed) continue;
      for (const Token& token : TokensOf(argument.text)) {
        // The text is kept as written, so offsets in it match the script: an argument that begins
        // at 40 with a token at offset 3 is reported at 43.
        const size_t at = argument.span.begin + token.offset;
        // This comes before the look at the set names, because a token in a Q argument stays
        // unreplaced whether or not its variable is set.
        if (argument.form == 'Q') {
          findings->Warning(at, shown +
                                    " uses this argument as written: "
                                    "%%" +
                                    token.name + "%% is not replaced");
          continue;
        }
        if (set_so_far.count(token.name) != 0) continue;
        std::string text;
        if (set_anywhere.count(token.name) != 0) {
          text = "%%" + token.name +
                 "%% is used before any command sets it: the update shows "
                 "\"Token " +
                 token.name + " not found!\" and " + shown +
                 " gets the text as written";
        } else {
          text = "%%" + token.name +
                 "%% is never set: the update shows \"Token " + token.name +
                 " not found!\" and " + shown + " gets the text as written";
          // A name close to one that the script does set is probably a misspelling, so the
          // suggestion draws on the names of the first pass.
          const std::string closest = ClosestName(token.name, names);
          if (!closest.empty()) text += "; did you mean %%" + closest + "%%?";
        }
        findings->Error(at, text);
      }
    }
    for (const Argument& argument : use.arguments) {
      if (argument.form == 'T' && argument.span.closed)
        set_so_far.insert(argument.text);
    }
    if (CreatesSku(use.name)) set_so_far.insert("SKU");
  }
}

}  // namespace updatecheck
