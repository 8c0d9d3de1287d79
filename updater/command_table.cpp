#include "updater/command_table.h"

#include "updater/script_commands.h"

namespace updater {
namespace {

struct NamedCommand {
  const char* name;
  Command command;
};

constexpr NamedCommand kCommands[] = {
    {"readreg", ReadRegCommand},
    {"testreg", TestRegCommand},
    {"10readreg", TenReadRegCommand},
    {"writereg", WriteRegCommand},
    {"setlanguage", SetLanguageCommand},
    {"set", SetCommand},
    {"begin", BeginCommand},
    {"copy", CopyCommand},
    {"deldircontents", DelDirContentsCommand},
    {"del", DelCommand},
    {"md", MdCommand},
    {"exec", ExecCommand},
    {"languageversionquitifnotequal", LanguageVersionQuitIfNotEqualCommand},
    {"genericversionquitifnotequal", GenericVersionQuitIfNotEqualCommand},
    {"genericversionquitifequal", GenericVersionQuitIfEqualCommand},
    {"verifypatchneeded", VerifyPatchNeededCommand},
    {"patchweb", PatchWebCommand},
    {"patchsku3english", PatchSku3EnglishCommand},
    {"patchsku6chinesebefore", PatchSku6ChineseBeforeCommand},
    {"patchsku6chineseafter", PatchSku6ChineseAfterCommand},
    {"writetest", WriteTestCommand},
    {"execorstop", ExecOrStopCommand},
};

}  // namespace

Command FindCommand(const std::string& name) {
  for (const NamedCommand& entry : kCommands) {
    if (name == entry.name) return entry.command;
  }
  return nullptr;
}

}  // namespace updater
