// The engine's command tail (FORMAT.md): [PATCH [FOLDER]] [-yes] [-check],
// or PATCH PATCH... FOLDER for several patches applied as one run; names
// in double quotes when they hold blanks.
#pragma once

#include <string>
#include <vector>

namespace deltaeng {

struct EngineOptions {
  // In the order given; "-": standard input.
  std::vector<std::string> patches = {"patch"};
  std::string folder;           // empty: from the registry or the user
  bool yes = false;             // take the registry's folder without asking
  bool check = false;           // check only, change nothing
  bool help = false;
};

// Splits |tail| at blanks (space, tab) into |words|; a double quote starts
// or ends a part that keeps them, and is dropped. False when a double quote
// is not closed.
bool SplitCommandTail(const std::string& tail,
                      std::vector<std::string>* words);

// False with |error| set when the tail is not understood.
bool ParseCommandTail(const std::string& tail, EngineOptions* options,
                      std::string* error);

// The usage text, one line per form and option.
const char* EngineUsage();

}  // namespace deltaeng
