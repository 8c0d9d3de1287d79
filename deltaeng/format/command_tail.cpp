#include "deltaeng/format/command_tail.h"

#include <vector>

namespace deltaeng {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Splits at blanks; a double quote starts or ends a part that keeps them.
bool Split(const std::string& tail, std::vector<std::string>* words) {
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

}  // namespace

bool ParseCommandTail(const std::string& tail, EngineOptions* options,
                      std::string* error) {
  std::vector<std::string> words;
  if (!Split(tail, &words)) {
    *error = "a double quote is not closed";
    return false;
  }
  int names = 0;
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
    } else if (names == 0) {
      options->patch = word;
      ++names;
    } else if (names == 1) {
      options->folder = word;
      ++names;
    } else {
      *error = "more than a patch file and a folder: " + word;
      return false;
    }
  }
  return true;
}

const char* EngineUsage() {
  return "Usage: [PATCH [FOLDER]] [-yes] [-check]\n"
         "  PATCH   the patch file (default: patch); - reads it from standard input\n"
         "  FOLDER  the install folder (default: from the registry, or asked)\n"
         "  -yes    take the install folder from the registry without asking\n"
         "  -check  check the patch and the files, change nothing\n";
}

}  // namespace deltaeng
