#include "deltaeng/apply/transaction.h"

#include "deltaeng/format/entry_path.h"

namespace deltaeng {

Transaction::Transaction(const PatchTable& table, Reader& patch, const std::string& folder,
                         Dialogue& dialogue)
    : table(table), patch(patch), folder(folder), dialogue(dialogue) {
  for (const PatchEntry& e : table.entries) {
    Plan plan;
    plan.entry = &e;
    plan.target = InstallPath(folder, e.path);
    plans.push_back(plan);
  }
}

EngineResult Transaction::Fail(EngineResult result, const std::string& text) {
  if (dialogue.aborted()) return kResultAborted;
  dialogue.Show(kError, "Error: " + text + "\n");
  return result;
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
