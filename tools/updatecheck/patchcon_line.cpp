#include "tools/updatecheck/patchcon_line.h"

#include "deltaeng/format/command_tail.h"
#include "tools/updatecheck/names.h"

namespace updatecheck {

bool ReadPatchconTail(const std::string& tail, PatchconLine* line,
                      std::string* error) {
  *line = PatchconLine();
  std::vector<std::string> words;
  if (!deltaeng::SplitCommandTail(tail, &words)) {
    *error = "a double quote is not closed";
    return false;
  }
  std::vector<std::string> names;
  for (const std::string& word : words) {
    if (word.size() > 1 && word[0] == '-') {
      const std::string option = AsciiLower(word);
      if (option != "-yes" && option != "-check" && option != "-help" &&
          option != "-?") {
        *error = "unknown option " + word;
        return false;
      }
      line->yes = line->yes || option == "-yes";
    } else if (word.empty()) {
      *error = "an empty name";
      return false;
    } else {
      names.push_back(word);
    }
  }
  if (names.empty()) names.push_back("patch");
  if (names.size() > 1) {
    line->has_folder = true;
    line->folder = names.back();
    names.pop_back();
  }
  line->patches = names;
  return true;
}

bool ReadPatchconLine(const std::string& command, PatchconLine* line,
                      std::string* error) {
  const size_t blank = command.find(' ');
  return ReadPatchconTail(
      blank == std::string::npos ? "" : command.substr(blank), line, error);
}

}  // namespace updatecheck
