#include "updater/expand_tokens.h"

#include <algorithm>
#include <vector>

#include "platform/dialog.h"
#include "updater/script_variables.h"

namespace updater {
namespace {

void ShowTokenBox(const char* format, const std::string& name) {
  std::string text = format;
  text.replace(text.find("%s"), 2, name);
  platform::Dialogs().MessageBox(text, "Script Error!",
                                 platform::kMbOk | platform::kMbIconWarning);
}

// The text that one replacement put in: bytes [start, end) of the text came
// from the value of |name|. Open replacements nest: each one lies inside
// the one below it on the stack, the innermost on top.
struct Replacement {
  size_t start;
  size_t end;
  std::string name;
};

}  // namespace

void ExpandTokens(std::string& text) {
  const std::string as_given = text;
  std::vector<Replacement> open_replacements;
  // No marker starts before the first one found, so the byte before it is
  // no "%": after a replacement the first marker starts where the value
  // starts or later, and searching from there finds what a search from the
  // first byte finds.
  size_t search_from = 0;
  for (;;) {
    const size_t open = text.find("%%", search_from);
    if (open == std::string::npos) return;
    const size_t name_start = open + 2;
    const size_t close = text.find("%%", name_start);
    if (close == std::string::npos || close == name_start) return;
    const size_t token_end = close + 2;
    const std::string name = text.substr(name_start, close - name_start);
    const std::string* value = ScriptVariables.Find(name);
    if (value == nullptr) {
      ShowTokenBox("Token %s not found!", name);
      text = as_given;
      return;
    }
    // The token lies inside the replacements that hold it whole; one that
    // ends before the token does is done with (the token only begins in
    // it, and its rest is replaced now).
    while (!open_replacements.empty() &&
           open_replacements.back().end < token_end) {
      open_replacements.pop_back();
    }
    const bool leads_back = std::any_of(
        open_replacements.begin(), open_replacements.end(),
        [&](const Replacement& outer) { return outer.name == name; });
    const size_t token_length = token_end - open;
    if (leads_back ||
        (value->size() > token_length &&
         text.size() - token_length + value->size() > kMaxExpandedLength)) {
      ShowTokenBox("Token %s expands without end!", name);
      text = as_given;
      return;
    }
    text.replace(open, token_length, *value);
    for (Replacement& outer : open_replacements)
      outer.end = outer.end - token_length + value->size();
    open_replacements.push_back(
        Replacement{open, open + value->size(), name});
    search_from = open;
  }
}

}  // namespace updater
