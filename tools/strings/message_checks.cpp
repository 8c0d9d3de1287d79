#include "tools/strings/message_checks.h"

#include <algorithm>
#include <cstring>

#include "tools/strings/language_names.h"
#include "updater/message_numbers.h"

namespace strings_tool {
namespace {

std::string Listed(const std::vector<std::string>& sequences) {
  if (sequences.empty()) return "none";
  std::string list;
  for (const std::string& sequence : sequences) {
    list += (list.empty() ? "" : " ") + sequence;
  }
  return "\"" + list + "\"";
}

// The messages that the updater shows in a built-in English text where a
// language has none, instead of an empty box: that of a program that
// failed, and those of the updater's own boxes after it.
constexpr int kFirstBuiltIn = updater::kProgramFailedFormat;
constexpr int kLastBuiltIn = updater::kEarlierChangesKeptMessage;

// What the updater shows for the messages |first| to |last| that a
// language lacks.
std::string ShownInstead(int first, int last, const std::string& language) {
  const int built_in_first = std::max(first, kFirstBuiltIn);
  const int built_in_last = std::min(last, kLastBuiltIn);
  const std::string empty = first == last ? "it empty" : "them empty";
  if (built_in_first > built_in_last) return empty;
  const bool one = built_in_first == built_in_last;
  if (built_in_first == first && built_in_last == last) {
    return std::string(one ? "its built-in English text"
                           : "their built-in English texts") +
           " instead, under a " + language + " caption";
  }
  return empty + ", and " +
         (one ? "message " + std::to_string(built_in_first) +
                    " in its built-in English text"
              : "messages " + std::to_string(built_in_first) + " to " +
                    std::to_string(built_in_last) +
                    " in their built-in English texts");
}

}  // namespace

std::vector<std::string> MissingTexts(const std::string& file_name,
                                      const MessageSet& messages,
                                      strings::LanguageCode language) {
  std::vector<std::string> found;
  const int count = messages.MessageCount();
  if (language == 0 && messages.languages[strings::kDefaultLanguage].empty()) {
    found.push_back(file_name +
                    ": ENGLISH has no texts; a language without texts of its "
                    "own shows the ENGLISH ones, so the updater would show it "
                    "empty");
  }
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount;
       ++code) {
    const std::vector<MessageEntry>& texts = messages.languages[code];
    if ((language != 0 && code != language) ||
        (language == 0 && texts.empty())) {
      continue;
    }
    // Each run of messages that the language lacks: gaps before a later
    // text, and those after its last.
    auto lacks = [&](int n) {
      return n > static_cast<int>(texts.size()) || texts[n - 1].missing;
    };
    for (int first = 1; first <= count; ++first) {
      if (!lacks(first)) continue;
      int last = first;
      while (last < count && lacks(last + 1)) ++last;
      const std::string missing =
          first == last ? "message " + std::to_string(first)
                        : "messages " + std::to_string(first) + " to " +
                              std::to_string(last);
      const size_t at = static_cast<size_t>(first - 1);
      const std::string line =
          at < messages.message_lines.size()
              ? ":" + std::to_string(messages.message_lines[at])
              : std::string();
      const std::string name = SourceLanguageName(code);
      found.push_back(file_name + line + ": " + name + " has no text for " +
                      missing + "; the updater shows " +
                      ShownInstead(first, last, name));
      first = last;
    }
  }
  return found;
}

std::vector<std::string> PercentSequences(const std::string& text) {
  std::vector<std::string> sequences;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    // For "%-5.2ld" the steps take "-", then "5.2", then "l", and last the letter "d".
    size_t end = i + 1;
    while (end < text.size() && std::strchr("-+ #0", text[end]) != nullptr) ++end;
    while (end < text.size() &&
           std::strchr("0123456789.*", text[end]) != nullptr) {
      ++end;
    }
    // A longer size stands before the one it starts with: were "l" tried before "ll", the second l
    // of "%lld" would pass for the conversion letter.
    for (const char* size : {"I64", "hh", "ll", "h", "l", "L", "z", "j", "t"}) {
      if (text.compare(end, std::strlen(size), size) == 0) {
        end += std::strlen(size);
        break;
      }
    }
    if (end < text.size()) ++end;  // the conversion letter
    sequences.push_back(text.substr(i, end - i));
    // The loop's own ++i then goes on just after the sequence.
    i = end - 1;
  }
  return sequences;
}

std::vector<std::string> PercentMismatches(const std::string& file_name,
                                           const MessageSet& messages) {
  std::vector<std::string> found;
  const std::vector<MessageEntry>& english =
      messages.languages[strings::kDefaultLanguage];
  for (size_t n = 0; n < english.size(); ++n) {
    const std::vector<std::string> expected = PercentSequences(english[n].text);
    for (strings::LanguageCode code = 2; code <= strings::kLanguageCount;
         ++code) {
      const std::vector<MessageEntry>& texts = messages.languages[code];
      if (texts.size() <= n || texts[n].missing) continue;
      const std::vector<std::string> sequences = PercentSequences(texts[n].text);
      if (sequences == expected) continue;
      found.push_back(file_name +
                      (texts[n].line > 0 ? ":" + std::to_string(texts[n].line)
                                         : std::string()) +
                      ": the " + SourceLanguageName(code) + " text of message " +
                      std::to_string(n + 1) + " has the % sequences " +
                      Listed(sequences) + ", the ENGLISH text " +
                      Listed(expected));
    }
  }
  return found;
}

}  // namespace strings_tool
