/*
 * Keeps every line; a null stream just prints nothing.
 */
#include "tools/updatecheck/plan.h"

namespace updatecheck {

void Plan::Say(const std::string& line) {
  text_ += line + "\n";
  if (out_ == nullptr) return;
  std::fputs((line + "\n").c_str(), out_);
  std::fflush(out_);
}

}  // namespace updatecheck
