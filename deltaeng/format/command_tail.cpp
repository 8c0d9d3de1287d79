#include "deltaeng/format/command_tail.h"

#include <algorithm>
#include <vector>

namespace deltaeng {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

bool SplitCommandTail(const std::string& tail,
                      std::vector<std::string>* words) {
  size_t i = 0;
  while (true) {
    while (i < tail.size() && IsBlank(tail[i])) ++i;
    if (i == tail.size()) return true;
    std::string word;
    bool quoted = false;
    for (; i < tail.size() && (quoted || !IsBlank(tail[i])); ++i) {
      if (tail[i] == '"')
        quoted = !quoted;
      else
        word += tail[i];
    }
    if (quoted) return false;
    words->push_back(word);
  }
}

bool ParseCommandTail(const std::string& tail, EngineOptions* options,
                      std::string* error) {
  std::vector<std::string> words;
  if (!SplitCommandTail(tail, &words)) {
    *error = "a double quote is not closed";
    return false;
  }
  std::vector<std::string> names;
  for (const std::string& word : words) {
    if (word.size() > 1 && word[0] == '-') {
      const std::string option = Lower(word);
      if (option == "-yes") {
        options->yes = true;
      } else if (option == "-check") {
        options->check = true;
      } else if (option == "-help" || option == "-?") {
        options->help = true;
      } else {
        *error = "unknown option " + word;
        return false;
      }
    } else if (word.empty()) {
      *error = "an empty name";
      return false;
    } else {
      names.push_back(word);
    }
  }
  // One name is the patch; with more, the last is the folder.
  if (names.size() == 1) options->patches = names;
  if (names.size() >= 2) {
    options->folder = names.back();
    options->patches.assign(names.begin(), names.end() - 1);
  }
  if (std::count(options->patches.begin(), options->patches.end(), "-") > 1) {
    *error = "standard input (-) can hold only one of the patches";
    return false;
  }
  return true;
}

const char* EngineUsage() {
  return "Usage: [PATCH [FOLDER]] [-yes] [-check]\n"
         "       PATCH PATCH... FOLDER [-check]\n"
         "  PATCH   the patch file (default: patch); - reads it from standard input;\n"
         "          several are applied as one run: all of them or none\n"
         "  FOLDER  the install folder (default: from the registry, or asked)\n"
         "  -yes    take the install folder from the registry without asking\n"
         "  -check  check the patch and the files, change nothing\n";
}

}  // namespace deltaeng
