#include "deltaeng/apply/transaction.h"

#include "deltaeng/apply/failure.h"

namespace deltaeng {

Transaction::Transaction(const std::vector<OpenedPatch>& patches, const std::string& folder,
                         Dialogue& dialogue)
    : patches(patches), folder(folder), dialogue(dialogue) {}

EngineResult Transaction::Fail(EngineResult result, const std::string& text) {
  return ShowFailure(dialogue, result, text);
}

EngineResult Transaction::FailFile(const std::string& what, uint32_t error) {
  return ShowFileFailure(dialogue, what, error);
}

EngineResult Transaction::Progress(const std::string& text) {
  return dialogue.Show(kProgress, text + "\n") ? kResultDone : kResultAborted;
}

size_t Transaction::Pending() const {
  size_t n = 0;
  for (const Plan& p : plans) n += p.up_to_date ? 0 : 1;
  return n;
}

}  // namespace deltaeng
