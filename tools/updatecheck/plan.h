// What a preview says, line by line, as it happens: printed at once, so
// that it stays in order with what the programs it starts print.
#pragma once

#include <cstdio>
#include <string>

namespace updatecheck {

class Plan {
 public:
  explicit Plan(std::FILE* out) : out_(out) {}
  void Say(const std::string& line);
  // Everything said so far.
  const std::string& text() const { return text_; }

 private:
  std::FILE* out_;
  std::string text_;
};

}  // namespace updatecheck
