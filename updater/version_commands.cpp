#include <cstdint>
#include <string>

#include "platform/win32_values.h"
#include "strings/messages/language.h"
#include "updater/arguments.h"
#include "updater/decimal.h"
#include "updater/expand_tokens.h"
#include "updater/message_box.h"
#include "updater/message_numbers.h"
#include "updater/script_commands.h"

namespace updater {
namespace {

constexpr uint32_t kOkWarning = platform::kMbOk | platform::kMbIconWarning;

// Whether the value, the first quoted argument of the command's line, equals
// one of the candidates that follow it on that line. The value is expanded
// afresh before each comparison; the candidates are used as written, and
// the first empty one ends the list.
bool ValueInLineList(ScriptRun& run) {
  ScriptText line = CutLine(run.script);
  const std::string value_as_written = CutQuoted(line);
  for (;;) {
    const std::string candidate = CutQuoted(line);
    if (candidate.empty()) return false;
    std::string value = value_as_written;
    ExpandTokens(value);
    if (value == candidate) return true;
  }
}

Next StopWithWrongVersion() {
  ShowMessage(kWrongVersionMessage, kTitleMessage, kOkWarning);
  return Next::kStop;
}

}  // namespace

Next SetLanguageCommand(ScriptRun& run) {
  const std::string name = CutExpanded(run.script);
  if (name != "0") strings::SetLanguageFromName(name);
  return Next::kGoOn;
}

Next LanguageVersionQuitIfNotEqualCommand(ScriptRun& run) {
  if (ValueInLineList(run)) return Next::kGoOn;
  ShowMessage(kWrongLanguageMessage, kTitleMessage,
              platform::kMbOk | platform::kMbIconError);
  return Next::kStop;
}

Next GenericVersionQuitIfNotEqualCommand(ScriptRun& run) {
  return ValueInLineList(run) ? Next::kGoOn : StopWithWrongVersion();
}

Next GenericVersionQuitIfEqualCommand(ScriptRun& run) {
  return ValueInLineList(run) ? StopWithWrongVersion() : Next::kGoOn;
}

Next VerifyPatchNeededCommand(ScriptRun& run) {
  ScriptText line = CutLine(run.script);
  const int32_t installed = ReadDecimal(CutExpanded(line));
  const std::string patch_level = CutQuoted(line);
  if (patch_level.empty()) return StopWithWrongVersion();
  const int32_t patch = ReadDecimal(patch_level);
  // Compared in 64 bits: twice a 32-bit level does not fit in 32.
  if (int64_t{installed} >= 2 * int64_t{patch}) return StopWithWrongVersion();
  if ((installed & patch) == 0) {
    ShowMessage(kNotFoundMessage, kErrorCaption, kOkWarning);
    return Next::kStop;
  }
  return Next::kGoOn;
}

}  // namespace updater
