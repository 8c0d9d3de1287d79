#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/strings/language_names.h"
#include "tools/strings/message_checks.h"
#include "tools/strings/text_encoding.h"
#include "tools/updatecheck/code_page_text.h"
#include "tools/updatecheck/rules.h"
#include "tools/updatecheck/script_check.h"
#include "updater/decimal.h"
#include "updater/message_box.h"
#include "updater/message_numbers.h"

namespace updatecheck {
namespace {

using strings::LanguageCode;
using strings_tool::MessageSet;

// One occasion on which a command shows a box. A command may have several rows, as "begin" does,
// so a search must not stop at the first.
struct ShownMessages {
  const char* command;
  std::vector<int> numbers;
  const char* when;
};

// The messages that each command shows, and when.
const ShownMessages kShown[] = {
    {"begin",
     {updater::kGoOnQuestion, updater::kTitleMessage},
     "to ask whether to go on"},
    {"begin",
     {updater::kNotFoundMessage, updater::kErrorCaption},
     "when GAME_PATH is not set"},
    {"readreg",
     {updater::kNotFoundMessage, updater::kErrorCaption},
     "when the value is missing"},
    {"copy",
     {updater::kPathNotFoundFormat, updater::kErrorCaption},
     "when the source is missing"},
    {"execorstop",
     {updater::kProgramFailedFormat, updater::kErrorCaption},
     "when the program fails"},
    {"writetest",
     {updater::kCannotWriteMessage},
     "when the file cannot be written"},
    {"languageversionquitifnotequal",
     {updater::kWrongLanguageMessage, updater::kTitleMessage},
     "when it refuses the game"},
    {"genericversionquitifnotequal",
     {updater::kWrongVersionMessage, updater::kTitleMessage},
     "when it refuses the game"},
    {"genericversionquitifequal",
     {updater::kWrongVersionMessage, updater::kTitleMessage},
     "when it refuses the game"},
    {"verifypatchneeded",
     {updater::kWrongVersionMessage, updater::kTitleMessage,
      updater::kNotFoundMessage, updater::kErrorCaption},
     "when it refuses the game"},
};

// The updater's own messages from 12 on, which have a built-in English
// text for a message file that lacks them: when updater shows them, and
// after which commands (|patchcon|: those that run patchcon).
struct BuiltInBoxes {
  int first;
  int last;
  const char* when;
  std::vector<std::string> commands;
  bool patchcon;
};

const BuiltInBoxes kBuiltInBoxes[] = {
    {updater::kNotChangedFormat, updater::kNotChangedFormat,
     "when it could not change a file or value", {"copy", "del", "writereg"},
     false},
    {updater::kRestartMessage, updater::kRestartMessage,
     "when a patch finishes only at the restart of Windows",
     {"exec", "execorstop"}, true},
    {updater::kPatchDamagedMessage, updater::kPatchStoppedMessage,
     "to say why a patch failed", {"execorstop"}, true},
    {updater::kGameUnchangedMessage, updater::kEarlierChangesKeptMessage,
     "to say whether the game was changed when a patch failed",
     {"execorstop"}, true},
};

const BuiltInBoxes* BuiltInBoxesOf(int number) {
  for (const BuiltInBoxes& boxes : kBuiltInBoxes) {
    if (boxes.first <= number && number <= boxes.last) return &boxes;
  }
  return nullptr;
}

// Whether a command of |uses| shows |boxes|.
bool Shown(const std::vector<CommandUse>& uses, const BuiltInBoxes& boxes) {
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr) continue;
    for (const std::string& command : boxes.commands) {
      if (use.name == command && (!boxes.patchcon || RunsPatchcon(use)))
        return true;
    }
  }
  return false;
}

// "message 12", or "messages 12, 14 to 21" for |numbers| in rising order.
std::string NumberWords(const std::vector<int>& numbers) {
  std::string words = numbers.size() == 1 ? "message " : "messages ";
  for (size_t i = 0; i < numbers.size(); ++i) {
    size_t last = i;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1)
      ++last;
    words += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
    if (last > i) words += " to " + std::to_string(numbers[last]);
    i = last;
  }
  return words;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string listed;
  for (size_t i = 0; i < items.size(); ++i) {
    listed += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return listed;
}

// Codes start at 1, and a language counts as present when it has at least one text.
std::vector<LanguageCode> Languages(const MessageSet& messages) {
  std::vector<LanguageCode> codes;
  for (LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    if (!messages.languages[code].empty()) codes.push_back(code);
  }
  return codes;
}

// Whether |use| is a [set] whose value is STRING_n, with n, as updater
// reads it, in |number|.
bool SetsMessage(const CommandUse& use, int* number) {
  static const std::string kPrefix = "STRING_";
  if (use.entry == nullptr || use.name != "set" || use.arguments.size() < 2)
    return false;
  const std::string& value = use.arguments[1].text;
  if (value.compare(0, kPrefix.size(), kPrefix) != 0 ||
      value.find("%%") != std::string::npos)
    return false;
  *number = updater::ReadDecimal(value.substr(kPrefix.size()));
  return true;
}

// Whether |texts| hold message |number| with a text: updater shows an
// empty one as it would a missing one.
bool HasText(const std::vector<strings_tool::MessageEntry>& texts,
             int number) {
  return number >= 1 && static_cast<size_t>(number) <= texts.size() &&
         !texts[number - 1].text.empty();
}

// The languages of |messages| that lack message |number| or hold it empty,
// as "ENGLISH, FRENCH"; empty when none does.
std::string Lacking(const MessageSet& messages, int number) {
  std::string names;
  for (LanguageCode code : Languages(messages)) {
    if (HasText(messages.languages[code], number)) continue;
    names +=
        (names.empty() ? "" : ", ") + strings_tool::SourceLanguageName(code);
  }
  return names;
}

// The messages 12 to 21 that the commands of |uses| show and a language
// lacks: one warning for each language, as the player then reads their
// built-in English texts under the caption of that language.
void CheckBuiltInMessages(const std::vector<CommandUse>& uses,
                          const MessageSet& messages, Findings* findings) {
  std::vector<const BuiltInBoxes*> shown;
  for (const BuiltInBoxes& boxes : kBuiltInBoxes) {
    if (Shown(uses, boxes)) shown.push_back(&boxes);
  }
  for (LanguageCode code : Languages(messages)) {
    const auto& texts = messages.languages[code];
    std::vector<int> lacked;
    std::vector<std::string> whens;
    for (const BuiltInBoxes* boxes : shown) {
      bool lacks_one = false;
      for (int n = boxes->first; n <= boxes->last; ++n) {
        if (HasText(texts, n)) continue;
        lacked.push_back(n);
        lacks_one = true;
      }
      if (lacks_one) whens.push_back(boxes->when);
    }
    if (lacked.empty()) continue;
    const bool one = lacked.size() == 1;
    findings->FileWarning(
        "Strings.iff",
        NumberWords(lacked) + ", which updater shows " + Listed(whens) +
            (one ? ", is" : ", are") + " missing or empty in " +
            strings_tool::SourceLanguageName(code) + ": the player sees " +
            (one ? "its built-in English text"
                 : "their built-in English texts") +
            " under the caption of their language; translate "
            "sample/Strings.txt's");
  }
}

}  // namespace

void CheckOwnMessageNumbers(const std::vector<CommandUse>& uses,
                            Findings* findings) {
  for (const CommandUse& use : uses) {
    int number = 0;
    if (!SetsMessage(use, &number)) continue;
    const BuiltInBoxes* boxes = BuiltInBoxesOf(number);
    if (boxes == nullptr) continue;
    const Argument& value = use.arguments[1];
    const int first_free = updater::kEarlierChangesKeptMessage + 1;
    findings->Warning(
        value.span.begin,
        value.text + " names message " + std::to_string(number) +
            ", which is updater's own now: it shows it " + boxes->when +
            ", and that box would show this text; the script's own texts "
            "begin at message " + std::to_string(first_free) +
            ": move this one to a number from " + std::to_string(first_free) +
            " up, in Strings.iff too, and name that number here");
  }
}

void CheckMessages(const std::vector<CommandUse>& uses,
                   const MessageSet& messages, Findings* findings) {
  std::set<std::pair<std::string, int>> reported;
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr) continue;
    for (const ShownMessages& shown : kShown) {
      if (use.name != shown.command) continue;
      for (int number : shown.numbers) {
        const std::string lacking = Lacking(messages, number);
        if (lacking.empty() || !reported.insert({use.name, number}).second)
          continue;
        if (number == updater::kProgramFailedFormat) {
          findings->Warning(
              use.position,
              "message 11, which [" + use.name + "] shows " + shown.when +
                  ", is missing from Strings.iff in " + lacking +
                  ": the player sees the built-in English text \"" +
                  updater::BuiltInText(number) + "\" under the caption of "
                  "their language");
          continue;
        }
        findings->Error(use.position, "message " + std::to_string(number) +
                                          ", which [" + use.name + "] shows " +
                                          shown.when +
                                          ", is missing from Strings.iff in " +
                                          lacking + ": the box would be empty");
      }
    }
    int number = 0;
    if (!SetsMessage(use, &number)) continue;
    const Argument& value = use.arguments[1];
    const std::string lacking = Lacking(messages, number);
    if (lacking.empty()) continue;
    findings->Error(value.span.begin,
                    value.text + " asks for message " + std::to_string(number) +
                        ", which Strings.iff lacks in " + lacking +
                        ": [set] stores the empty text");
  }
  CheckBuiltInMessages(uses, messages, findings);
  for (int number : {updater::kCompletedMessage, updater::kTitleMessage}) {
    const std::string lacking = Lacking(messages, number);
    if (lacking.empty()) continue;
    findings->FileError("Strings.iff",
                        "message " + std::to_string(number) +
                            " of the closing box is missing in " + lacking);
  }
}

void CheckMessageTexts(const MessageSet& messages, Findings* findings) {
  // updater puts the names of the files and values that it could not change
  // where the first %s of message 12 stands.
  std::string without_names;
  for (LanguageCode code : Languages(messages)) {
    const auto& texts = messages.languages[code];
    if (!HasText(texts, updater::kNotChangedFormat)) continue;
    const std::vector<std::string> sequences = strings_tool::PercentSequences(
        texts[updater::kNotChangedFormat - 1].text);
    if (std::find(sequences.begin(), sequences.end(), "%s") != sequences.end())
      continue;
    without_names += (without_names.empty() ? "" : ", ") +
                     strings_tool::SourceLanguageName(code);
  }
  if (!without_names.empty()) {
    findings->FileWarning(
        "Strings.iff",
        "message 12 has no %s in " + without_names +
            ": updater puts the names of the files and values that it could "
            "not change where the first %s stands, so the player would not "
            "see which they are; write %s where the names go, one a line");
  }
  for (LanguageCode code : Languages(messages)) {
    const uint32_t code_page = strings_tool::CodePageOf(code);
    const std::string language = strings_tool::SourceLanguageName(code);
    const auto& texts = messages.languages[code];
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i].text;
      const std::string where = "message " + std::to_string(i + 1) + " in " +
                                language + " (code page " +
                                std::to_string(code_page) + ")";
      const std::string undefined = UndefinedBytes(code_page, text);
      if (!undefined.empty()) {
        findings->FileError("Strings.iff", where + " holds " + undefined +
                                               ", which is no character of "
                                               "its code page");
      } else if (LooksLikeUtf8(text)) {
        const std::string problem =
            where +
            " is UTF-8 text, which the game's machines show as "
            "other characters: write it in the language's code page";
        if (SingleByteCodePage(code_page)) {
          findings->FileError("Strings.iff", problem);
        } else {
          findings->FileWarning("Strings.iff", problem);
        }
      }
    }
  }
}

}  // namespace updatecheck
