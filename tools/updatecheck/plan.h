// What a preview says, line by line, as it happens: printed at once, so
// that it stays in order with what the programs it starts print.
#pragma once

#include <cstdio>
#include <string>

namespace updatecheck {

class Plan {
 public:
  // With |utf8|, each line is written converted to UTF-8 from the ANSI code
  // page of the game's current language, in which its texts are.
  explicit Plan(std::FILE* out, bool utf8 = false) : out_(out), utf8_(utf8) {}
  void Say(const std::string& line);
  // Everything said so far, as said (in the ANSI code page).
  const std::string& text() const { return text_; }

 private:
  std::FILE* out_;
  bool utf8_;
  std::string text_;
};

}  // namespace updatecheck
