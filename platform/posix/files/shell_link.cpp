// The stand-in has no component layer, so no shortcut is ever resolved: the
// result is always that of a component layer that is not initialised, which
// is what the programs get on Windows too, since they never initialise it.
// A ".lnk" path is then used as the file it names.
#include "platform/shell_link.h"

#include "platform/win32_values.h"

namespace platform {

int32_t ResolveShellLink(const std::string&, std::string*) {
  return kCoENotInitialized;
}

}  // namespace platform
