#include <cstdio>
#include <cstdlib>

#include "tools/updatecheck/preview.h"
#include "tools/updatecheck/preview_command.h"

namespace updatecheck {

int PreviewCommand(const std::string& prefix, bool answer_yes) {
  // The stand-in finds drives and the registry in the prefix named by
  // WINEPREFIX, as Wine does; patchcon, run to check its patches, too.
  setenv("WINEPREFIX", prefix.c_str(), 1);
  PreviewOptions options;
  options.answer_yes = answer_yes;
  return PreviewUpdate(options, stdout);
}

}  // namespace updatecheck
