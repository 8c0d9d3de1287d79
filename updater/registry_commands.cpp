#include <string>
#include <utility>

#include "platform/win32_values.h"
#include "updater/arguments.h"
#include "updater/host/registry_value.h"
#include "updater/message_box.h"
#include "updater/message_numbers.h"
#include "updater/script_commands.h"
#include "updater/script_variables.h"

namespace updater {
namespace {

// Stores the value named by the next three arguments (target, key, value
// name, none expanded) in the target, or |fallback| when it is missing or
// empty. A null |fallback| stops the run with message 7 instead, leaving the
// target as it was.
Next ReadIntoVariable(ScriptRun& run, const char* fallback) {
  const std::string target = CutTarget(run.script);
  const std::string key = CutQuoted(run.script);
  const std::string value_name = CutQuoted(run.script);
  std::string value = ReadRegistryValue(key, value_name);
  if (value.empty()) {
    if (fallback == nullptr) {
      ShowMessage(kNotFoundMessage, kErrorCaption,
                  platform::kMbOk | platform::kMbIconWarning);
      return Next::kStop;
    }
    value = fallback;
  }
  ScriptVariables.Set(target, std::move(value));
  return Next::kGoOn;
}

}  // namespace

Next ReadRegCommand(ScriptRun& run) { return ReadIntoVariable(run, nullptr); }

Next TestRegCommand(ScriptRun& run) { return ReadIntoVariable(run, "0"); }

Next TenReadRegCommand(ScriptRun& run) { return ReadIntoVariable(run, "1.0"); }

Next WriteRegCommand(ScriptRun& run) {
  const std::string key = CutExpanded(run.script);
  const std::string value_name = CutExpanded(run.script);
  const std::string data = CutExpanded(run.script);
  const uint32_t status = WriteRegistryValue(key, value_name, data);
  if (status == platform::kErrorSuccess) {
    run.gameChanged = true;
  } else if (status != platform::kErrorFileNotFound) {
    // A key that does not exist is the script's own mistake, which no
    // second run mends; any other refusal is the system's.
    run.report.unchanged.push_back("HKEY_LOCAL_MACHINE\\" + key + "\\" +
                                   value_name);
  }
  return Next::kGoOn;
}

}  // namespace updater
