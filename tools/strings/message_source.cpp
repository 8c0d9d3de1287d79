#include "tools/strings/message_source.h"

#include <algorithm>
#include <cstdint>

#include "tools/strings/language_names.h"

namespace strings_tool {

namespace {

constexpr int kLastMessageNumber = 32767;
constexpr char kCommentWord[] = "comment";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool SameWithoutCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

class Parser {
 public:
  Parser(const std::string& file_name, MessageSet* messages)
      : file_name_(file_name), messages_(messages) {}

  bool ParseLine(const std::string& line, int number);
  // Checks what can only be checked at the end.
  bool Finish(std::vector<std::string>* warnings);

  const std::string& error() const { return error_; }

 private:
  bool Fail(size_t column, const std::string& message);
  bool ParseMessageNumber(size_t at);
  bool ParseField(size_t at);
  // Reads the quoted text at |*at| into |out| and moves |*at| past it.
  bool ReadText(size_t* at, std::string* out);
  bool ExpectLineEnd(size_t at);

  const std::string& file_name_;
  MessageSet* messages_;
  std::string error_;

  const std::string* line_ = nullptr;
  int line_number_ = 0;
  int message_ = 0;  // the current message, 0 before the first
  int message_line_ = 0;
  std::string comment_;  // in force for the texts that follow
  std::string* continued_ = nullptr;  // what a continuation line extends
  std::array<int, strings::kLanguageCount + 1> text_lines_{};  // this message
};

bool Parser::Fail(size_t column, const std::string& message) {
  error_ = file_name_ + ":" + std::to_string(line_number_) + ": " + message +
           "\n" + *line_ + "\n";
  // Tabs before the caret stay tabs, so that it stands under the place.
  for (size_t i = 0; i < column && i < line_->size(); ++i) {
    error_ += (*line_)[i] == '\t' ? '\t' : ' ';
  }
  error_ += "^ near here\n";
  return false;
}

bool Parser::ParseLine(const std::string& line, int number) {
  line_ = &line;
  line_number_ = number;
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at == line.size() || line[at] == '#') {
    continued_ = nullptr;
    return true;
  }
  if (line[at] == '[') return ParseMessageNumber(at);
  if (line[at] == '"') {
    if (continued_ == nullptr) {
      return Fail(at, "a continued text, but no text or comment just before it");
    }
    return ReadText(&at, continued_) && ExpectLineEnd(at);
  }
  return ParseField(at);
}

bool Parser::ParseMessageNumber(size_t at) {
  const size_t start = at++;
  int64_t number = 0;
  size_t digits = 0;
  for (; at < line_->size() && (*line_)[at] >= '0' && (*line_)[at] <= '9';
       ++at, ++digits) {
    number = std::min<int64_t>(number * 10 + ((*line_)[at] - '0'),
                               kLastMessageNumber + 1);
  }
  if (digits == 0 || at == line_->size() || (*line_)[at] != ']') {
    return Fail(start, "expected a message number in brackets, such as [1]");
  }
  if (number < 1 || number > kLastMessageNumber) {
    return Fail(start, "a message number is from 1 to " +
                           std::to_string(kLastMessageNumber));
  }
  if (number != message_ + 1) {
    return Fail(start, "expected [" + std::to_string(message_ + 1) +
                           "]: messages are numbered 1, 2, 3 and so on, in order");
  }
  if (!ExpectLineEnd(at + 1)) return false;
  message_ = static_cast<int>(number);
  message_line_ = line_number_;
  comment_.clear();
  continued_ = nullptr;
  text_lines_.fill(0);
  return true;
}

bool Parser::ParseField(size_t at) {
  const size_t start = at;
  while (at < line_->size() && IsNameCharacter((*line_)[at])) ++at;
  const std::string name = line_->substr(start, at - start);
  if (name.empty()) {
    return Fail(start, "expected a language name, \"comment\", a text in "
                       "double quotes or a message number");
  }
  const bool is_comment = SameWithoutCase(name, kCommentWord);
  const strings::LanguageCode code =
      is_comment ? 0 : LanguageFromSourceName(name);
  if (!is_comment && code == 0) {
    return Fail(start, "unknown language \"" + name + "\"");
  }
  while (at < line_->size() && IsBlank((*line_)[at])) ++at;
  if (at == line_->size() || (*line_)[at] != '=') {
    return Fail(at, "expected \"=\" after " + name);
  }
  ++at;
  while (at < line_->size() && IsBlank((*line_)[at])) ++at;
  if (at == line_->size() || (*line_)[at] != '"') {
    return Fail(at, "expected a text in double quotes");
  }
  if (message_ == 0) {
    return Fail(start, "a text before the first message number, such as [1]");
  }
  if (is_comment) {
    comment_.clear();
    continued_ = &comment_;
    return ReadText(&at, &comment_) && ExpectLineEnd(at);
  }
  std::vector<MessageEntry>& texts = messages_->languages[code];
  const std::string language = SourceLanguageName(code);
  if (text_lines_[code] != 0) {
    return Fail(start, "message " + std::to_string(message_) +
                           " has a second " + language +
                           " text; the first is on line " +
                           std::to_string(text_lines_[code]));
  }
  if (static_cast<int>(texts.size()) < message_ - 1) {
    return Fail(start, language + " has no text for message " +
                           std::to_string(texts.size() + 1));
  }
  texts.push_back({"", comment_});
  text_lines_[code] = line_number_;
  continued_ = &texts.back().text;
  return ReadText(&at, continued_) && ExpectLineEnd(at);
}

bool Parser::ReadText(size_t* at, std::string* out) {
  const std::string& line = *line_;
  const size_t open = *at;
  for (size_t i = open + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      *at = i + 1;
      return true;
    }
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (i + 1 == line.size()) break;
    switch (line[++i]) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 't': out->push_back('\t'); break;
      case 'x': {
        const int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
        if (high < 0 || low < 0) {
          return Fail(i - 1, "\\x needs two hexadecimal digits");
        }
        if (high == 0 && low == 0) {
          return Fail(i - 1, "a text cannot hold the byte 0");
        }
        out->push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default:
        return Fail(i - 1, std::string("unknown escape \\") + line[i]);
    }
  }
  return Fail(open, "the text has no closing double quote");
}

bool Parser::ExpectLineEnd(size_t at) {
  while (at < line_->size() && IsBlank((*line_)[at])) ++at;
  if (at == line_->size()) return true;
  return Fail(at, "unexpected characters after the end");
}

bool Parser::Finish(std::vector<std::string>* warnings) {
  if (message_ == 0) {
    error_ = file_name_ + ": no messages; a message starts with [1]\n";
    return false;
  }
  const int count = messages_->MessageCount();
  if (count < message_) {
    error_ = file_name_ + ":" + std::to_string(message_line_) + ": message " +
             std::to_string(message_) + " has no text in any language\n";
    return false;
  }
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount;
       ++code) {
    const int size = static_cast<int>(messages_->languages[code].size());
    if (size == 0 || size == count) continue;
    std::string missing = size + 1 == count
                              ? "message " + std::to_string(count)
                              : "messages " + std::to_string(size + 1) +
                                    " to " + std::to_string(count);
    warnings->push_back(file_name_ + ": " + SourceLanguageName(code) +
                        " has no text for " + missing +
                        "; the updater shows it empty");
  }
  return true;
}

// The text as one or more quoted pieces, a new piece after each line feed.
std::vector<std::string> QuotedPieces(const std::string& text) {
  std::vector<std::string> pieces(1, "\"");
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::string& piece = pieces.back();
    switch (c) {
      case '"': piece += "\\\""; break;
      case '\\': piece += "\\\\"; break;
      case '\n': piece += "\\n"; break;
      case '\r': piece += "\\r"; break;
      case '\t': piece += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          const char digits[] = "0123456789ABCDEF";
          piece += "\\x";
          piece += digits[c >> 4];
          piece += digits[c & 15];
        } else {
          piece += static_cast<char>(c);
        }
    }
    if (c == '\n' && i + 1 < text.size()) {
      piece += '"';
      pieces.push_back("\"");
    }
  }
  pieces.back() += '"';
  return pieces;
}

void WriteField(const std::string& name, size_t width, const std::string& text,
                std::string* out) {
  const std::vector<std::string> pieces = QuotedPieces(text);
  *out += name + std::string(width - name.size(), ' ') + " = " + pieces[0] + "\n";
  for (size_t i = 1; i < pieces.size(); ++i) {
    *out += std::string(width + 3, ' ') + pieces[i] + "\n";
  }
}

}  // namespace

int MessageSet::MessageCount() const {
  size_t count = 0;
  for (const std::vector<MessageEntry>& texts : languages) {
    count = std::max(count, texts.size());
  }
  return static_cast<int>(count);
}

bool ParseMessageSource(const std::string& file_name, const std::string& source,
                        MessageSet* messages, std::string* error,
                        std::vector<std::string>* warnings) {
  *messages = MessageSet();
  Parser parser(file_name, messages);
  int number = 0;
  for (size_t start = 0; start < source.size();) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!parser.ParseLine(line, ++number)) {
      *error = parser.error();
      return false;
    }
  }
  if (!parser.Finish(warnings)) {
    *error = parser.error();
    return false;
  }
  return true;
}

std::string WriteMessageSource(const MessageSet& messages,
                               const std::vector<std::string>& heading) {
  std::string out;
  for (const std::string& line : heading) {
    out += line.empty() ? "#\n" : "# " + line + "\n";
  }
  size_t width = sizeof kCommentWord - 1;
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    if (!messages.languages[code].empty()) {
      width = std::max(width, SourceLanguageName(code).size());
    }
  }
  for (int n = 1; n <= messages.MessageCount(); ++n) {
    out += "\n[" + std::to_string(n) + "]\n";
    std::string comment;
    for (strings::LanguageCode code = 1; code <= strings::kLanguageCount;
         ++code) {
      const std::vector<MessageEntry>& texts = messages.languages[code];
      if (static_cast<int>(texts.size()) < n) continue;
      const MessageEntry& entry = texts[n - 1];
      if (entry.comment != comment) {
        WriteField(kCommentWord, width, entry.comment, &out);
        comment = entry.comment;
      }
      WriteField(SourceLanguageName(code), width, entry.text, &out);
    }
  }
  return out;
}

}  // namespace strings_tool
