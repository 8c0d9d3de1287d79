// patchcon's command line as the checker reads it from a script's [exec]
// or [execorstop]: `patchcon PATCH [PATCH...] [FOLDER] [-yes] [-check]`,
// names in double quotes when they hold blanks. One name is the patch
// file; of several, the last is the folder, and the others are patch files
// applied as one run.
#pragma once

#include <string>
#include <vector>

namespace updatecheck {

// Names without their double quotes.
struct PatchconLine {
  std::vector<std::string> patches;  // "patch" when the line names none
  bool has_folder = false;
  std::string folder;
  bool yes = false;  // -yes: the registry's folder, without asking
};

// Reads patchcon's arguments, |tail| (empty, or the text from the blank
// after the program's name on). False with |error| set when patchcon would
// refuse them.
bool ReadPatchconTail(const std::string& tail, PatchconLine* line,
                      std::string* error);
// ReadPatchconTail of the command text |command|: the program name first,
// then its arguments after a blank.
bool ReadPatchconLine(const std::string& command, PatchconLine* line,
                      std::string* error);

}  // namespace updatecheck
