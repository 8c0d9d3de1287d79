#include "deltaeng/apply/engine.h"

#include <memory>
#include <vector>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/install_folder.h"
#include "deltaeng/apply/patch_applier.h"
#include "deltaeng/apply/patch_input.h"
#include "deltaeng/bytes/reused_memory.h"
#include "deltaeng/format/command_tail.h"
#include "deltaeng/format/patch_reader.h"

namespace deltaeng {
namespace {

EngineResult Run(const std::string& command_tail, Dialogue& dialogue) {
  if (!dialogue.Show(kBanner, "DELTAENG patch engine 1.0\n")) return kResultAborted;
  EngineOptions options;
  std::string error;
  if (!ParseCommandTail(command_tail, &options, &error)) {
    dialogue.Show(kError, "Error: " + error + ".\n" + EngineUsage());
    return kResultBadCommand;
  }
  if (options.help)
    return dialogue.Show(kInformation, EngineUsage()) ? kResultDone : kResultAborted;
  std::string character_set;
  if (!dialogue.AskCharacterSet(&character_set)) return kResultAborted;
  if (character_set != "ANSI" &&
      !dialogue.Show(kWarning, "Warning: names are shown in the ANSI code page.\n"))
    return kResultAborted;

  std::vector<OpenedPatch> patches(options.patches.size());
  for (size_t i = 0; i < patches.size(); ++i) {
    OpenedPatch& patch = patches[i];
    patch.name = options.patches[i];
    EngineResult result = OpenPatch(patch.name, dialogue, &patch.file);
    if (result != kResultDone) return result;
    const Status status = ReadPatchTable(*patch.file, &patch.table);
    if (dialogue.aborted()) return kResultAborted;
    if (!status.ok()) {
      dialogue.Show(kError, "Error: " + status.message +
                                (patches.size() > 1 ? " (" + patch.name + ").\n" : ".\n"));
      return status.fault == Fault::kReadFailed ? kResultPatchUnreadable
                                                : kResultPatchDamaged;
    }
  }
  // The first patch names the product and where it is installed.
  const PatchTable& first = patches.front().table;
  std::string folder;
  EngineResult result = FindInstallFolder(first, options, dialogue, &folder);
  if (result != kResultDone) return result;
  if (!dialogue.Show(kInformation, "Patching " + first.product + " in " + folder + "\n"))
    return kResultAborted;
  return ApplyPatches(patches, folder, options.check, dialogue);
}

}  // namespace

int32_t RunEngine(const std::string& command_tail, EngineCallbackFunction callback) {
  // Kept for the files of this run only: the program that loaded the
  // engine may go on long after, also when the run ends by an exception.
  struct ReleaseAtEnd {
    ~ReleaseAtEnd() { ReleaseKeptMemory(); }
  } release;
  Dialogue dialogue(callback);
  return Run(command_tail, dialogue);
}

}  // namespace deltaeng
