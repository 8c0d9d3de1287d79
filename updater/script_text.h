// The part of a script not consumed yet, and the cut on which all parsing
// rests. The text is held once; consuming moves a start offset forward, so
// walking a script costs time linear in its size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

class ScriptText {
 public:
  // |origin| is the position of the first byte of |text| in the script it
  // was cut from (a line of a line list), so that positions can be told in
  // the terms of the whole script.
  explicit ScriptText(std::string text, size_t origin = 0);

  // The bytes not consumed yet.
  std::string_view Rest() const;

  // The position of the first byte not consumed yet, counted from the start
  // of the whole script.
  size_t Position() const { return origin_ + start_; }

  // Cuts at |delimiter| (a NUL-terminated text):
  //  - empty delimiter: returns a copy of the whole rest, consumes nothing;
  //  - delimiter not in the rest: returns the empty text, consumes nothing;
  //  - otherwise: returns the bytes before its first occurrence and
  //    consumes them together with the delimiter.
  std::string SplitOff(const char* delimiter);

 private:
  // Position (in text_) of the first occurrence of |delimiter| at or after
  // start_, or npos. Remembers the last answer for each delimiter: no
  // occurrence lies between the start of that search and its answer, so a
  // later search from a start in between has the same answer.
  size_t Find(std::string_view delimiter);

  struct KnownSearch {
    std::string delimiter;
    size_t from;
    size_t found;
  };

  std::string text_;
  size_t origin_;
  size_t start_ = 0;
  std::vector<KnownSearch> known_;  // a handful of delimiters at most
};

}  // namespace updater
