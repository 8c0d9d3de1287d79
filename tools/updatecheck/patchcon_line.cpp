#include "tools/updatecheck/patchcon_line.h"

#include "tools/updatecheck/names.h"

namespace updatecheck {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool ReadPatchconLine(const std::string& command, PatchconLine* line,
                      std::string* error) {
  *line = PatchconLine();
  std::vector<PatchconName> names;
  size_t i = command.find(' ');
  while (i != std::string::npos && i < command.size()) {
    while (i < command.size() && IsBlank(command[i])) ++i;
    if (i == command.size()) break;
    PatchconName word;
    word.offset = i;
    bool quoted = false;
    for (; i < command.size() && (quoted || !IsBlank(command[i])); ++i) {
      if (command[i] == '"') {
        quoted = !quoted;
      } else {
        word.text += command[i];
      }
    }
    if (quoted) {
      *error = "a double quote is not closed";
      return false;
    }
    if (word.text.size() > 1 && word.text[0] == '-') {
      const std::string option = AsciiLower(word.text);
      if (option != "-yes" && option != "-check" && option != "-help" &&
          option != "-?") {
        *error = "unknown option " + word.text;
        return false;
      }
      line->yes = line->yes || option == "-yes";
    } else if (word.text.empty()) {
      *error = "an empty name";
      return false;
    } else {
      names.push_back(word);
    }
  }
  if (names.empty()) names.push_back(PatchconName{"patch", 0});
  if (names.size() > 1) {
    line->has_folder = true;
    line->folder = names.back();
    names.pop_back();
  }
  line->patches = names;
  return true;
}

}  // namespace updatecheck
