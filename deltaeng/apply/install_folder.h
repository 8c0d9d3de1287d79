// Finds the folder to patch: the one the command names; else the one that
// the patch's registry value holds, once the user confirms it; else the one
// the user gives (the current folder when the answer is empty).
#pragma once

#include <string>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"
#include "deltaeng/format/command_tail.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

EngineResult FindInstallFolder(const PatchTable& table,
                               const EngineOptions& options,
                               Dialogue& dialogue, std::string* folder);

}  // namespace deltaeng
