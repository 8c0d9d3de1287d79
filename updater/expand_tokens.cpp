#include "updater/expand_tokens.h"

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

}  // namespace

void ExpandTokens(std::string& text) {
  const std::string as_given = text;
  // No marker starts before the first one found, so the byte before it is
  // no "%": after a replacement the first marker starts where the value
  // starts or later, and searching from there finds what a search from the
  // first byte finds.
  size_t search_from = 0;
  for (int replacements = 0;; ++replacements) {
    const size_t open = text.find("%%", search_from);
    if (open == std::string::npos) return;
    const size_t name_start = open + 2;
    const size_t close = text.find("%%", name_start);
    if (close == std::string::npos || close == name_start) return;
    const std::string name = text.substr(name_start, close - name_start);
    const std::string* value = ScriptVariables.Find(name);
    if (value == nullptr) {
      ShowTokenBox("Token %s not found!", name);
      text = as_given;
      return;
    }
    const size_t token_length = close + 2 - open;
    const bool grows = value->size() > token_length;
    if (replacements == kMaxTokenReplacements ||
        (grows &&
         text.size() - token_length + value->size() > kMaxExpandedLength)) {
      ShowTokenBox("Token %s expands without end!", name);
      text = as_given;
      return;
    }
    text.replace(open, token_length, *value);
    search_from = open;
  }
}

}  // namespace updater
