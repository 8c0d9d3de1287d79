/*
 * Cuts a script by moving start_ through a buffer that stays unchanged. Because start_ only grows,
 * a remembered search answer serves until start_ passes it, and a delimiter once found missing
 * stays missing.
 */
#include "updater/script_text.h"

#include <utility>

namespace updater {

ScriptText::ScriptText(std::string text, size_t origin)
    : text_(std::move(text)), origin_(origin) {}

std::string_view ScriptText::Rest() const {
  return std::string_view(text_).substr(start_);
}

size_t ScriptText::Find(std::string_view delimiter) {
  KnownSearch* known = nullptr;
  for (KnownSearch& search : known_) {
    if (search.delimiter == delimiter) known = &search;
  }
  if (known == nullptr) {
    known_.push_back(KnownSearch{std::string(delimiter), 0, 0});
    known = &known_.back();
  } else if (known->from <= start_ &&
             (known->found == std::string::npos || start_ <= known->found)) {
    return known->found;
  }
  // Reached for a new or outdated entry: in "a]b]c" the answer 1 serves start 0, but from start 2
  // the search runs again and gives 3.
  known->from = start_;
  known->found = std::string_view(text_).find(delimiter, start_);
  return known->found;
}

std::string ScriptText::SplitOff(const char* delimiter) {
  const std::string_view wanted(delimiter);
  if (wanted.empty()) return std::string(Rest());
  const size_t found = Find(wanted);
  if (found == std::string::npos) return std::string();
  std::string result = text_.substr(start_, found - start_);
  start_ = found + wanted.size();
  return result;
}

}  // namespace updater
