// The rules over the commands of a walked script (script_walk.h), one
// family per file.
#pragma once

#include <string>
#include <vector>

#include "tools/strings/message_source.h"
#include "tools/updatecheck/finding.h"
#include "tools/updatecheck/script_walk.h"

namespace updatecheck {

// Messages that the commands show, and STRING_n of [set], missing from a
// language of |messages|.
void CheckMessages(const std::vector<CommandUse>& uses,
                   const strings_tool::MessageSet& messages,
                   Findings* findings);

// Files of the package folder |folder| that [copy], [exec] and [patchweb]
// need, and the patch files of patchcon's command lines.
void CheckPackageFiles(const std::vector<CommandUse>& uses,
                       const std::string& folder, Findings* findings);

// The order of the commands: [begin] before the first change, registry
// writes to keys that the script reads, a script that does nothing, list
// candidates whose case cannot match.
void CheckFlow(const std::vector<CommandUse>& uses, Findings* findings);

}  // namespace updatecheck
