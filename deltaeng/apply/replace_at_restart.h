// Replacing a file that is in use: Windows can put the new version in
// place at its next start; the Linux stand-in cannot, and such a file fails
// the patch there. One implementation per system, chosen by the build.
#pragma once

#include <string>

namespace deltaeng {

bool CanReplaceAtRestart();
// Arranges for |from| to replace |to| at the next start of the system.
bool ReplaceAtRestart(const std::string& from, const std::string& to);

}  // namespace deltaeng
