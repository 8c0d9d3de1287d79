#include <set>
#include <string>
#include <utility>

#include "tools/strings/language_names.h"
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

std::vector<LanguageCode> Languages(const MessageSet& messages) {
  std::vector<LanguageCode> codes;
  for (LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    if (!messages.languages[code].empty()) codes.push_back(code);
  }
  return codes;
}

// The languages of |messages| that lack message |number| or hold it empty
// (which updater shows as it would a missing one), as "ENGLISH, FRENCH";
// empty when none does.
std::string Lacking(const MessageSet& messages, int number) {
  std::string names;
  for (LanguageCode code : Languages(messages)) {
    const auto& texts = messages.languages[code];
    if (number >= 1 && static_cast<size_t>(number) <= texts.size() &&
        !texts[number - 1].text.empty())
      continue;
    names +=
        (names.empty() ? "" : ", ") + strings_tool::SourceLanguageName(code);
  }
  return names;
}

}  // namespace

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
    if (use.name != "set" || use.arguments.size() < 2) continue;
    const Argument& value = use.arguments[1];
    static const std::string kPrefix = "STRING_";
    if (value.text.compare(0, kPrefix.size(), kPrefix) != 0 ||
        value.text.find("%%") != std::string::npos)
      continue;
    const int number = updater::ReadDecimal(value.text.substr(kPrefix.size()));
    const std::string lacking = Lacking(messages, number);
    if (lacking.empty()) continue;
    findings->Error(value.span.begin,
                    value.text + " asks for message " + std::to_string(number) +
                        ", which Strings.iff lacks in " + lacking +
                        ": [set] stores the empty text");
  }
  for (int number : {updater::kCompletedMessage, updater::kTitleMessage}) {
    const std::string lacking = Lacking(messages, number);
    if (lacking.empty()) continue;
    findings->FileError("Strings.iff",
                        "message " + std::to_string(number) +
                            " of the closing box is missing in " + lacking);
  }
}

void CheckMessageTexts(const MessageSet& messages, Findings* findings) {
  for (LanguageCode code : Languages(messages)) {
    const uint32_t code_page = LanguageCodePage(code);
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
