// The engine behind the entry: reads the command tail, opens the patch,
// finds the install folder and applies the patch, talking with the user
// through the callback. Its result is one of EngineResult.
#pragma once

#include <cstdint>
#include <string>

#include "patchcon/engine.h"

namespace deltaeng {

int32_t RunEngine(const std::string& command_tail, EngineCallbackFunction callback);

}  // namespace deltaeng
