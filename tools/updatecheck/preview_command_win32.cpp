#include <cstdio>

#include "tools/updatecheck/preview_command.h"

namespace updatecheck {

int PreviewCommand(const std::string&, const std::string&, bool) {
  std::fputs("updatecheck: --preview runs on Linux, against a Wine prefix\n",
             stderr);
  return 2;
}

}  // namespace updatecheck
