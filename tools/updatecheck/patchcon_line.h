// patchcon's command line as the checker reads it from a script's [exec]
// or [execorstop]: `patchcon PATCH [PATCH...] [FOLDER] [-yes] [-check]`,
// names in double quotes when they hold blanks. One name is the patch
// file; of several, the last is the folder, and the others are patch files
// applied as one run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace updatecheck {

struct PatchconName {
  std::string text;    // without its double quotes
  size_t offset = 0;   // of its first byte in the command text
};

struct PatchconLine {
  std::vector<PatchconName> patches;  // "patch" when the line names none
  bool has_folder = false;
  PatchconName folder;
  bool yes = false;  // -yes: the registry's folder, without asking
};

// Reads the command text |command| (the program name first, then its
// arguments after a blank). False with |error| set when patchcon would
// refuse the line.
bool ReadPatchconLine(const std::string& command, PatchconLine* line,
                      std::string* error);

}  // namespace updatecheck
