// Finds the folder to patch: the one the command names; else the one that
// the patch's registry value holds, once the user confirms it; else the one
// the user gives (the current folder when the answer is empty).
#pragma once

#include <string>

#include "deltaeng/command_tail.h"
#include "deltaeng/dialogue.h"
#include "deltaeng/engine_result.h"
#include "deltaeng/patch_format.h"

namespace deltaeng {

EngineResult FindInstallFolder(const PatchTable& table,
                               const EngineOptions& options,
                               Dialogue& dialogue, std::string* folder);

}  // namespace deltaeng
