/*
 * Ties the command names of a script to the functions that run them and to the argument forms the
 * package checker walks by. Lookups compare against one constant array and return pointers into
 * it, which stay valid while the program runs. The functions cut their arguments themselves, so a
 * change in what one cuts needs the same change in its row.
 */
#include "updater/command_table.h"

#include <iterator>

#include "updater/script_commands.h"

namespace updater {
namespace {

// Both flags are plain bool, so swapping them in a row would still compile; these names make the
// columns readable.
constexpr bool kLineList = true;
constexpr bool kChanges = true;

// With "EQ*", the line " 'v' 'a' 'b'" is cut as one E and then three Q, the last one empty and
// ending the list.
constexpr CommandEntry kCommands[] = {
    {"readreg", ReadRegCommand, "TQQ", false, false},
    {"testreg", TestRegCommand, "TQQ", false, false},
    {"10readreg", TenReadRegCommand, "TQQ", false, false},
    {"writereg", WriteRegCommand, "EEE", false, kChanges},
    {"setlanguage", SetLanguageCommand, "E", false, false},
    {"set", SetCommand, "TE", false, false},
    {"begin", BeginCommand, "", false, false},
    {"copy", CopyCommand, "EE", false, kChanges},
    {"deldircontents", DelDirContentsCommand, "E", false, kChanges},
    {"del", DelCommand, "E", false, kChanges},
    {"md", MdCommand, "E", false, kChanges},
    {"exec", ExecCommand, "E", false, kChanges},
    {"languageversionquitifnotequal", LanguageVersionQuitIfNotEqualCommand,
     "EQ*", kLineList, false},
    {"genericversionquitifnotequal", GenericVersionQuitIfNotEqualCommand, "EQ*",
     kLineList, false},
    {"genericversionquitifequal", GenericVersionQuitIfEqualCommand, "EQ*",
     kLineList, false},
    {"verifypatchneeded", VerifyPatchNeededCommand, "EQ", kLineList, false},
    {"patchweb", PatchWebCommand, "E", false, kChanges},
    {"patchsku3english", PatchSku3EnglishCommand, "EEQQ", false, kChanges},
    {"patchsku6chinesebefore", PatchSku6ChineseBeforeCommand, "", false,
     kChanges},
    {"patchsku6chineseafter", PatchSku6ChineseAfterCommand, "", false,
     kChanges},
    {"writetest", WriteTestCommand, "E", false, false},
    {"execorstop", ExecOrStopCommand, "E", false, kChanges},
};

}  // namespace

const CommandEntry* FindCommandEntry(const std::string& name) {
  for (const CommandEntry& entry : kCommands) {
    // Whole names are compared, so "set" does not match "setlanguage" and the order of the rows
    // does not matter while names are distinct.
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

Command FindCommand(const std::string& name) {
  const CommandEntry* entry = FindCommandEntry(name);
  return entry == nullptr ? nullptr : entry->command;
}

CommandList AllCommands() {
  // Hands out the array itself without copying; std::size takes in added rows.
  return CommandList{kCommands, std::size(kCommands)};
}

}  // namespace updater
