#include "deltaeng/apply/run_report.h"

#include <string>

#include "deltaeng/apply/survey.h"

namespace deltaeng {

EngineResult ReportCheck(const Transaction& t) {
  size_t mismatches = 0;
  for (const Plan& p : t.plans) {
    static const char* const kWould[] = {"", "would be patched", "would be added",
                                         "would be deleted", ""};
    // A file of several old versions: which one it is, by its entry.
    const std::string which =
        p.choices.size() > 1 && !p.up_to_date
            ? " (from the version of entry " + std::to_string(EntryNumber(p, *p.entry)) + ")"
            : "";
    const std::string what = !p.mismatch.empty() ? p.mismatch
                             : p.up_to_date      ? "is up to date"
                                                 : kWould[static_cast<int>(p.entry->operation)] + which;
    if (!p.mismatch.empty()) ++mismatches;
    if (!t.dialogue.Show(kDetail, p.entry->path + ": " + what + "\n")) return kResultAborted;
  }
  const std::string files = " of " + std::to_string(t.plans.size()) + " files";
  if (mismatches > 0)
    return t.dialogue.Show(kSummary, "Check complete: " + std::to_string(mismatches) + files +
                                         " are neither the version that the patch updates "
                                         "nor the new one, so it would be refused; nothing "
                                         "was changed.\n")
               ? kResultFilesDiffer
               : kResultAborted;
  return t.dialogue.Show(kSummary, "Check complete: " + std::to_string(t.Pending()) + files +
                                       " would change; nothing was changed.\n")
             ? kResultDone
             : kResultAborted;
}

EngineResult ReportNothingToDo(const Transaction& t) {
  if (SendFileLines(t) != kResultDone) return kResultAborted;
  return t.dialogue.Show(kSummary,
                         "Nothing to do: every file of this patch is already up to date.\n")
             ? kResultDone
             : kResultAborted;
}

EngineResult SendFileLines(const Transaction& t) {
  for (const Plan& p : t.plans) {
    const std::string* target =
        p.entry->operation == Operation::kDelete ? nullptr : &p.target;
    if (!t.dialogue.FileLine(p.entry->path, target, !p.up_to_date && !p.at_restart,
                             p.up_to_date, p.at_restart))
      return kResultAborted;
  }
  return kResultDone;
}

EngineResult ReportDone(const Transaction& t) {
  size_t counts[5] = {}, up_to_date = 0, at_restart = 0;
  for (const Plan& p : t.plans) {
    const Operation op = p.entry->operation;
    if (p.up_to_date && op != Operation::kKeep)
      ++up_to_date;
    else
      ++counts[static_cast<int>(op)];
    if (p.at_restart) ++at_restart;
  }
  const size_t unchanged = counts[static_cast<int>(Operation::kKeep)];
  std::string text = "Patch complete: " + std::to_string(counts[1]) + " changed, " +
                     std::to_string(counts[2]) + " added, " + std::to_string(counts[3]) +
                     " deleted, " + std::to_string(up_to_date) + " already up to date" +
                     (unchanged > 0 ? ", " + std::to_string(unchanged) + " unchanged" : "") +
                     ".\n";
  if (at_restart > 0 && !t.dialogue.RebootNotice()) return kResultAborted;
  if (!t.dialogue.Show(kSummary, text)) return kResultAborted;
  return at_restart > 0 ? kResultDoneAtRestart : kResultDone;
}

}  // namespace deltaeng
