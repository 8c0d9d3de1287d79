// The commands of the script, each cutting its own arguments from the run's
// text. A command that stops the run has shown its box before it returns.
#pragma once

#include "updater/script_run.h"

namespace updater {

// Registry: target, key and value name, read as written.
Next ReadRegCommand(ScriptRun& run);     // readreg: stops when missing or empty
Next TestRegCommand(ScriptRun& run);     // testreg: "0" when missing or empty
Next TenReadRegCommand(ScriptRun& run);  // 10readreg: "1.0" then
Next WriteRegCommand(ScriptRun& run);    // writereg: key, value name, data

// Variables and the question.
Next SetCommand(ScriptRun& run);
Next BeginCommand(ScriptRun& run);

// Files, folders and programs.
Next CopyCommand(ScriptRun& run);
Next DelDirContentsCommand(ScriptRun& run);
Next DelCommand(ScriptRun& run);
Next MdCommand(ScriptRun& run);
Next ExecCommand(ScriptRun& run);
Next ExecOrStopCommand(ScriptRun& run);  // stops when the program fails
Next WriteTestCommand(ScriptRun& run);

// Language and version tests.
Next SetLanguageCommand(ScriptRun& run);
Next LanguageVersionQuitIfNotEqualCommand(ScriptRun& run);
Next GenericVersionQuitIfNotEqualCommand(ScriptRun& run);
Next GenericVersionQuitIfEqualCommand(ScriptRun& run);
Next VerifyPatchNeededCommand(ScriptRun& run);

// Edition adjustments.
Next PatchWebCommand(ScriptRun& run);
Next PatchSku3EnglishCommand(ScriptRun& run);
Next PatchSku6ChineseBeforeCommand(ScriptRun& run);
Next PatchSku6ChineseAfterCommand(ScriptRun& run);
// After a stop: the folder that patchsku6chinesebefore moved to its
// temporary name gets its own name back.
void ReturnGameFolderAfterStop(ScriptRun& run);

}  // namespace updater
