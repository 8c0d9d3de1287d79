#include "tools/updatecheck/argument_names.h"

#include <vector>

namespace updatecheck {
namespace {

struct Meanings {
  const char* command;
  std::vector<const char*> arguments;  // the last one repeats in a list
};

const Meanings kMeanings[] = {
    {"readreg", {"the target variable", "the key", "the value name"}},
    {"testreg", {"the target variable", "the key", "the value name"}},
    {"10readreg", {"the target variable", "the key", "the value name"}},
    {"writereg", {"the key", "the value name", "the data"}},
    {"setlanguage", {"the language name"}},
    {"set", {"the target variable", "the value"}},
    {"copy", {"the source", "the destination"}},
    {"deldircontents", {"the pattern"}},
    {"del", {"the file"}},
    {"md", {"the folder"}},
    {"exec", {"the command text"}},
    {"execorstop", {"the command text"}},
    {"languageversionquitifnotequal", {"the value", "a candidate"}},
    {"genericversionquitifnotequal", {"the value", "a candidate"}},
    {"genericversionquitifequal", {"the value", "a candidate"}},
    {"verifypatchneeded", {"the installed level", "the patch level"}},
    {"patchweb", {"the game folder"}},
    {"patchsku3english",
     {"the edition", "the language", "the key", "the value name"}},
    {"writetest", {"the file"}},
};

}  // namespace

std::string ArgumentMeaning(const std::string& name, size_t k) {
  for (const Meanings& meanings : kMeanings) {
    if (name != meanings.command) continue;
    const std::vector<const char*>& arguments = meanings.arguments;
    const bool list = name.find("quitif") != std::string::npos;
    if (k < arguments.size()) return arguments[k];
    return list ? arguments.back() : "";
  }
  return "";
}

}  // namespace updatecheck
