// The command names of the script, the commands they run, and how each
// command cuts its arguments.
#pragma once

#include <cstddef>
#include <string>

#include "updater/script_run.h"

namespace updater {

// The forms of a command's arguments, one letter per argument in the order
// in which the command cuts them (arguments.h):
//   T  a variable target '%%NAME%%', never expanded
//   Q  a quoted argument used as written
//   E  a quoted argument whose tokens are replaced right after the cut
// A final "*" repeats the letter before it until an argument comes out
// empty (the candidates of a list).
struct CommandEntry {
  const char* name;
  Command command;
  const char* arguments;
  // The arguments are cut from the rest of the command's own line.
  bool line_list;
  // The command changes the game (files, folders, registry, programs run).
  bool changes_game;
};

// The entry of the command named |name| (lower case, compared byte for
// byte), or null when |name| names no command.
const CommandEntry* FindCommandEntry(const std::string& name);

// The command named |name|, or null.
Command FindCommand(const std::string& name);

// Every entry, in the order in which names are compared with them.
struct CommandList {
  const CommandEntry* first;
  size_t count;
  const CommandEntry* begin() const { return first; }
  const CommandEntry* end() const { return first + count; }
};
CommandList AllCommands();

}  // namespace updater
