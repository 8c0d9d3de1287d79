// A failure of the engine told to the user: the error text and its result.
#pragma once

#include <cstdint>
#include <string>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"

namespace deltaeng {

// Shows "Error: |text|" and answers |result|; an abort wins over it.
EngineResult ShowFailure(Dialogue& dialogue, EngineResult result, const std::string& text);

// A file call that failed with the system's |error|: |what| failed, said
// with the error, and the result that the error tells (FileFailure).
EngineResult ShowFileFailure(Dialogue& dialogue, const std::string& what, uint32_t error);

}  // namespace deltaeng
