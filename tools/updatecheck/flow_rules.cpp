/*
 * Checks that look at the script as a whole rather than at one command: whether the user is asked
 * before the game changes, whether registry writes go to keys that are read, how language names
 * are spelled, and whether anything is done at all. CheckFlow runs the four checks over the same
 * list of uses, and they share nothing but the Findings. Uses without a command entry count for
 * none of them.
 */
#include <string>
#include <vector>

#include "tools/updatecheck/closest_name.h"
#include "tools/updatecheck/names.h"
#include "tools/updatecheck/rules.h"

namespace updatecheck {
namespace {

// Language names as games record them, which the language lists compare
// byte for byte (unlike [setlanguage], which ignores their case).
const char* const kLanguageNames[] = {"USEnglish",
                                      "UKEnglish",
                                      "French",
                                      "German",
                                      "Italian",
                                      "Spanish",
                                      "Dutch",
                                      "Danish",
                                      "Swedish",
                                      "Norwegian",
                                      "Finnish",
                                      "Portuguese",
                                      "Japanese",
                                      "Polish",
                                      "SimplifiedChinese",
                                      "TraditionalChinese",
                                      "Thai",
                                      "Korean"};

// Warns once, at the first command that changes the game before a [begin]. The first pass is
// needed because the wording depends on whether a [begin] follows later.
void CheckBegin(const std::vector<CommandUse>& uses, Findings* findings) {
  bool begun = false;
  bool has_begin = false;
  for (const CommandUse& use : uses) {
    if (use.entry != nullptr && use.name == "begin") has_begin = true;
  }
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr) continue;
    // Set before the test below, so that [begin] itself is never reported.
    if (use.name == "begin") begun = true;
    if (begun || !use.entry->changes_game) continue;
    findings->Warning(
        use.position,
        "[" + use.name + "] changes the game before " +
            (has_begin ? std::string("[begin] asks the user")
                       : std::string("any [begin] asks the "
                                     "user: the script has none")));
    return;
  }
}

// Collects the keys that are read first and compares the writes afterwards, so a read that stands
// after the write counts too.
void CheckRegistryKeys(const std::vector<CommandUse>& uses,
                       Findings* findings) {
  std::vector<std::string> read_keys;
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr) continue;
    // The index of the argument that holds the key: the second for the plain reads, the third for
    // [patchsku3english].
    size_t key = 0;
    if (use.name == "readreg" || use.name == "testreg" ||
        use.name == "10readreg") {
      key = 1;
    } else if (use.name == "patchsku3english") {
      key = 2;
    } else {
      continue;
    }
    if (key < use.arguments.size() && use.arguments[key].span.closed)
      read_keys.push_back(use.arguments[key].text);
  }
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr || use.name != "writereg" || use.arguments.empty())
      continue;
    const Argument& key = use.arguments[0];
    // A key with a token is known only in the run, so it cannot be compared.
    if (!key.span.closed || key.text.find("%%") != std::string::npos) continue;
    bool read = false;
    for (const std::string& known : read_keys) {
      // Registry key names ignore case on Windows, so a different spelling of capitals is no
      // reason to warn.
      if (AsciiLower(known) == AsciiLower(key.text)) read = true;
    }
    if (read) continue;
    std::string text =
        "[writereg] writes below a key that the script never "
        "reads; writereg makes no key, so where the key is "
        "missing nothing is written";
    const std::string closest = ClosestName(key.text, read_keys);
    if (!closest.empty()) text += "; did you mean '" + closest + "'?";
    findings->Warning(key.span.begin, text);
  }
}

void CheckLanguageCase(const std::vector<CommandUse>& uses,
                       Findings* findings) {
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr || !use.entry->line_list) continue;
    // The names to compare start at the second argument.
    for (size_t k = 1; k < use.arguments.size(); ++k) {
      const Argument& candidate = use.arguments[k];
      for (const char* name : kLanguageNames) {
        // An exact name is right and an unrelated word is not judged: "usenglish" is reported
        // against "USEnglish", "Klingon" is not.
        if (candidate.text == name ||
            AsciiLower(candidate.text) != AsciiLower(name))
          continue;
        findings->Warning(candidate.span.begin,
                          "the list compares bytes: '" + candidate.text +
                              "' does not match a game that records '" + name +
                              "'");
      }
    }
  }
}

// A script without commands is an error; one whose commands leave the game alone may be meant so
// and gets a warning. Both are placed at the start of the script.
void CheckSomethingDone(const std::vector<CommandUse>& uses,
                        Findings* findings) {
  bool runs = false;
  bool changes = false;
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr) continue;
    runs = true;
    changes = changes || use.entry->changes_game;
  }
  if (!runs) {
    findings->Error(0,
                    "the script runs no command: the update does nothing "
                    "and says it is complete");
  } else if (!changes) {
    findings->Warning(0, "no command of the script changes the game");
  }
}

}  // namespace

void CheckFlow(const std::vector<CommandUse>& uses, Findings* findings) {
  CheckBegin(uses, findings);
  CheckRegistryKeys(uses, findings);
  CheckLanguageCase(uses, findings);
  CheckSomethingDone(uses, findings);
}

}  // namespace updatecheck
