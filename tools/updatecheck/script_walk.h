// Walks a script as updater runs it, with the interpreter's own cuts and
// command table, and reports what is wrong with its syntax: names that are
// no command, arguments that run into other commands, line lists that do
// not stand on their line, line ends and encodings that updater reads
// otherwise than meant.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/updatecheck/finding.h"
#include "updater/arguments.h"
#include "updater/command_table.h"

namespace updatecheck {

struct Argument {
  char form = 'Q';   // as in the command table: T, Q or E
  std::string text;  // as written: tokens are not replaced
  updater::CutSpan span;
};

// One command name of the script, in the order in which updater meets them.
struct CommandUse {
  std::string name;     // lower case, as updater compares it
  size_t position = 0;  // of the name's first byte
  const updater::CommandEntry* entry = nullptr;  // null: names no command
  std::vector<Argument> arguments;
};

// Sets |uses| to the command names of |script| with their arguments, as
// updater cuts them, and adds to |findings| what is wrong with the script's
// form. False when the script is no text that updater can read (UTF-16).
bool WalkScript(const std::string& script, Findings* findings,
                std::vector<CommandUse>* uses);

// The script up to its first zero byte: what updater reads of it.
std::string ReadPart(const std::string& script);

}  // namespace updatecheck
