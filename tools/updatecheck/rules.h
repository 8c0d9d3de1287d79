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

// STRING_n of [set] that names one of the updater's own messages with a
// built-in text (12 to 21), which the script's texts must leave free.
void CheckOwnMessageNumbers(const std::vector<CommandUse>& uses,
                            Findings* findings);

// Whether |use| is an [exec] or [execorstop] that runs patchcon.
bool RunsPatchcon(const CommandUse& use);

// Files of the package folder |folder| that [copy], [exec] and [patchweb]
// need.
void CheckPackageFiles(const std::vector<CommandUse>& uses,
                       const std::string& folder, Findings* findings);

// patchcon's runs: [exec] where a failure must stop the update, tokens
// that a blank would cut, the engine library beside the program, the patch
// files, and patches run one after the other instead of as one.
void CheckPatchconRuns(const std::vector<CommandUse>& uses,
                       const std::string& folder, Findings* findings);

// Programs and libraries of the game that [copy] or [del] change without a
// [writetest] of the same file before them.
void CheckWriteTests(const std::vector<CommandUse>& uses,
                     const std::string& folder, Findings* findings);

// The order of the commands: [begin] before the first change, registry
// writes to keys that the script reads, a script that does nothing, list
// candidates whose case cannot match.
void CheckFlow(const std::vector<CommandUse>& uses, Findings* findings);

}  // namespace updatecheck
