#include "deltaeng/apply/failure.h"

#include "platform/error_text.h"

namespace deltaeng {

EngineResult ShowFailure(Dialogue& dialogue, EngineResult result, const std::string& text) {
  if (dialogue.aborted()) return kResultAborted;
  dialogue.Show(kError, "Error: " + text + "\n");
  return result;
}

EngineResult ShowFileFailure(Dialogue& dialogue, const std::string& what, uint32_t error) {
  return ShowFailure(dialogue, FileFailure(error), what + platform::ErrorSuffix(error) + ".");
}

}  // namespace deltaeng
