// The command names of the script and the commands they run.
#pragma once

#include <string>

#include "updater/script_run.h"

namespace updater {

// The command named |name| (lower case, compared byte for byte), or null
// when |name| names no command.
Command FindCommand(const std::string& name);

}  // namespace updater
