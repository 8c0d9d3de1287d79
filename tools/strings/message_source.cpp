#include "tools/strings/message_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "tools/strings/language_names.h"
#include "tools/strings/text_encoding.h"

namespace strings_tool {

namespace {

constexpr int kLastMessageNumber = 32767;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kCommentWord[] = "comment";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A field name ends at the first other character, so neither a blank nor "=" is needed to mark its
// end. Digits are needed for names such as LANGUAGE12.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// Gives -1 for a character that is not a hexadecimal digit, or 0 to 15.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only |a| is changed to lower case, so |b| must be in lower case already: "Comment" matches
// "comment", but nothing with a letter matches "COMMENT".
bool SameWithoutCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// A piece of a text as the source writes it: one character, or bytes that
// stand as they are (ASCII, escapes, and everything of a raw source).
struct Piece {
  std::string bytes;
  bool character = false;  // UTF-8, to be converted to the code page
  // The place is kept because a conversion error is found long after the line was read, and FailAt
  // needs both numbers to point at it.
  int line = 0;
  size_t at = 0;  // where it starts in its line
};
using Pieces = std::vector<Piece>;

// A text and its comment as read, converted once the whole source is read.
struct PendingEntry {
  Pieces text;
  Pieces comment;
  int line = 0;
  bool missing = false;
};

// Call ParseLine for each line, numbered from 1 without gaps, stop at the first false, and call
// Finish once after the last line. The message set stays untouched until Finish.
class Parser {
 public:
  Parser(const std::string& file_name, SourceEncoding encoding,
         MessageSet* messages)
      : file_name_(file_name), encoding_(encoding), messages_(messages) {}

  bool ParseLine(const std::string& line, int number);
  // Checks what can only be checked at the end, and converts the texts.
  bool Finish();

  const std::string& error() const { return error_; }

 private:
  bool Fail(size_t column, const std::string& message);
  // The error |message| at byte |at| of the line |number|, with the column
  // after the line number when |with_column| is set.
  bool FailAt(int number, size_t at, const std::string& message,
              bool with_column);
  bool ParseMessageNumber(size_t at);
  bool ParseField(size_t at);
  // Reads the quoted text at |*at| into |out| and moves |*at| past it.
  bool ReadText(size_t* at, Pieces* out);
  bool ExpectLineEnd(size_t at);
  // The bytes of |pieces| in the code page of |code|.
  bool Convert(const Pieces& pieces, strings::LanguageCode code,
               std::string* out);

  // A reference, so the caller's string must live as long as the parser.
  const std::string& file_name_;
  const SourceEncoding encoding_;
  MessageSet* messages_;
  std::string error_;

  // Line n must be at index n - 1, since FailAt looks lines up that way.
  std::vector<std::string> lines_;  // every line read, for the messages
  // Points into lines_, whose strings may move when it grows, so ParseLine sets it again after
  // each addition.
  const std::string* line_ = nullptr;
  int line_number_ = 0;
  int message_ = 0;  // the current message, 0 before the first
  int message_line_ = 0;
  Pieces comment_;  // in force for the texts that follow
  // Either comment_ or the text of the newest entry in pending_. Adding an entry can move the
  // others, so ParseField sets this right after it adds one.
  Pieces* continued_ = nullptr;  // what a continuation line extends
  // The line on which each language's text stands, or 0 while it has none.
  std::array<int, strings::kLanguageCount + 1> text_lines_{};  // this message
  // By language code; the text of message n is at index n - 1.
  std::array<std::vector<PendingEntry>, strings::kLanguageCount + 1> pending_;
};

// |column| is a byte offset in the current line, like the |at| of FailAt.
bool Parser::Fail(size_t column, const std::string& message) {
  return FailAt(line_number_, column, message, false);
}

// The result is false in every case, so that a caller can return the call itself.
bool Parser::FailAt(int number, size_t at, const std::string& message,
                    bool with_column) {
  const std::string& line = lines_[static_cast<size_t>(number - 1)];
  const bool utf8 = encoding_ == SourceEncoding::kUtf8;
  // Columns count characters; a UTF-8 character's later bytes are not one.
  auto starts_column = [utf8](char c) {
    // Bytes of the form 10xxxxxx continue a character. In a raw source each byte is a column of
    // its own.
    return !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  };
  std::string caret;
  size_t column = 1;
  // In a line that starts with a two-byte character and then "=", the "=" is at byte 2 but in
  // column 2, counted from 1, as the second byte adds nothing.
  for (size_t i = 0; i < at && i < line.size(); ++i) {
    if (!starts_column(line[i])) continue;
    // Tabs before the caret stay tabs, so that it stands under the place.
    caret += line[i] == '\t' ? '\t' : ' ';
    ++column;
  }
  error_ = file_name_ + ":" + std::to_string(number) + ":" +
           (with_column ? std::to_string(column) + ":" : "") + " " + message +
           "\n" + line + "\n" + caret + "^ near here\n";
  return false;
}

bool Parser::ParseLine(const std::string& line, int number) {
  // Stored before any check, because even the first error below quotes the line.
  lines_.push_back(line);
  line_ = &lines_.back();
  line_number_ = number;
  const size_t nul = line.find('\0');
  if (nul != std::string::npos) {
    return Fail(nul, "a NUL byte: a source cannot hold the byte 0 (is the "
                     "file saved as UTF-16?)");
  }
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  // A blank line or a # line also ends a text: a quoted line after it is an error and not a
  // continuation.
  if (at == line.size() || line[at] == '#') {
    continued_ = nullptr;
    return true;
  }
  if (line[at] == '[') return ParseMessageNumber(at);
  if (line[at] == '"') {
    if (continued_ == nullptr) {
      return Fail(at, "a continued text, but no text or comment just before it");
    }
    // The new pieces join the earlier ones with nothing between them; a line feed has to be
    // written as \n.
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
  messages_->message_lines.push_back(line_number_);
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
  std::vector<PendingEntry>& texts = pending_[code];
  const std::string language = SourceLanguageName(code);
  if (text_lines_[code] != 0) {
    return Fail(start, "message " + std::to_string(message_) +
                           " has a second " + language +
                           " text; the first is on line " +
                           std::to_string(text_lines_[code]));
  }
  while (static_cast<int>(texts.size()) < message_ - 1) {
    PendingEntry gap;
    gap.missing = true;
    texts.push_back(std::move(gap));
  }
  texts.push_back({{}, comment_, line_number_});
  text_lines_[code] = line_number_;
  continued_ = &texts.back().text;
  return ReadText(&at, continued_) && ExpectLineEnd(at);
}

bool Parser::ReadText(size_t* at, Pieces* out) {
  const std::string& line = *line_;
  const size_t open = *at;
  // Each piece notes the offset of its first byte; for an escape that is the backslash.
  auto put = [&](std::string bytes, bool character, size_t where) {
    out->push_back({std::move(bytes), character, line_number_, where});
  };
  for (size_t i = open + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      *at = i + 1;
      return true;
    }
    if (c != '\\') {
      const bool character = encoding_ == SourceEncoding::kUtf8 &&
                             static_cast<unsigned char>(c) >= 0x80;
      // A character's bytes go together; where they end is the
      // conversion's to find, which checks them.
      size_t end = i + 1;
      // Takes the following 10xxxxxx bytes along, however many there are. A piece can therefore
      // hold too many bytes for one character, and Convert goes through it step by step.
      while (character && end < line.size() &&
             (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
        ++end;
      }
      put(line.substr(i, end - i), character, i);
      // Leaves |i| on the last byte taken, as the loop adds 1.
      i = end - 1;
      continue;
    }
    // A backslash as the last byte of the line has nothing to escape, and ends in the error about
    // the missing quote.
    if (i + 1 == line.size()) break;
    const size_t escape = i;
    switch (line[++i]) {
      case '"': put("\"", false, escape); break;
      case '\\': put("\\", false, escape); break;
      case 'n': put("\n", false, escape); break;
      case 'r': put("\r", false, escape); break;
      case 't': put("\t", false, escape); break;
      // Here |i| is at the x, with the digits at i + 1 and i + 2. \xE9 gives 14 * 16 + 9 = 233, a
      // byte that goes into the text without conversion, even in a UTF-8 source.
      case 'x': {
        const int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
        if (high < 0 || low < 0) {
          return Fail(i - 1, "\\x needs two hexadecimal digits");
        }
        if (high == 0 && low == 0) {
          return Fail(i - 1, "a text cannot hold the byte 0");
        }
        put(std::string(1, static_cast<char>(high * 16 + low)), false, escape);
        i += 2;
        break;
      }
      default:
        return Fail(i - 1, std::string("unknown escape \\") + line[i]);
    }
  }
  // The caret goes under the opening quote, as the place where the closing one belongs is not
  // known.
  return Fail(open, "the text has no closing double quote");
}

bool Parser::ExpectLineEnd(size_t at) {
  while (at < line_->size() && IsBlank((*line_)[at])) ++at;
  if (at == line_->size()) return true;
  return Fail(at, "unexpected characters after the end");
}

// Appends to |out|. Bytes that are not marked as a character are copied as they are; the others
// are encoded one character at a time.
bool Parser::Convert(const Pieces& pieces, strings::LanguageCode code,
                     std::string* out) {
  const uint32_t code_page = CodePageOf(code);
  for (const Piece& piece : pieces) {
    if (!piece.character) {
      *out += piece.bytes;
      continue;
    }
    for (size_t at = 0; at < piece.bytes.size();) {
      size_t length = 0;
      uint32_t code_point = 0;
      std::string bytes;
      switch (EncodeCharacter(piece.bytes.data() + at, piece.bytes.size() - at,
                              code_page, &length, &code_point, &bytes)) {
        case CharacterFit::kFits:
          *out += bytes;
          break;
        case CharacterFit::kNotUtf8:
          return FailAt(piece.line, piece.at + at,
                        "these bytes are not UTF-8; a source is UTF-8 (build "
                        "--raw takes its bytes as they are)",
                        true);
        case CharacterFit::kNotInCodePage: {
          char hex[16];
          std::snprintf(hex, sizeof hex, "U+%04X", code_point);
          // The offset within the piece is added, so that the caret points at the character that
          // failed and not at the start of its piece.
          return FailAt(piece.line, piece.at + at,
                        "the character " +
                            piece.bytes.substr(at, length) + " (" + hex +
                            ") has no form in code page " +
                            std::to_string(code_page) + " of " +
                            SourceLanguageName(code),
                        true);
        }
      }
      at += length;
    }
  }
  return true;
}

bool Parser::Finish() {
  if (message_ == 0) {
    error_ = file_name_ + ": no messages; a message starts with [1]\n";
    return false;
  }
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount;
       ++code) {
    for (const PendingEntry& pending : pending_[code]) {
      MessageEntry entry;
      entry.line = pending.line;
      entry.missing = pending.missing;
      if (!Convert(pending.text, code, &entry.text) ||
          !Convert(pending.comment, code, &entry.comment)) {
        return false;
      }
      messages_->languages[code].push_back(std::move(entry));
    }
  }
  const int count = messages_->MessageCount();
  if (count < message_) {
    error_ = file_name_ + ":" + std::to_string(message_line_) + ": message " +
             std::to_string(message_) + " has no text in any language\n";
    return false;
  }
  return true;
}

// A text as a source writes it: UTF-8, or, when |escape_high| is set, the
// bytes above ASCII as \xHH escapes.
struct SourceText {
  std::string text;
  bool escape_high = false;
  bool operator!=(const SourceText& other) const {
    return text != other.text || escape_high != other.escape_high;
  }
};

// |text|, in the code page of |code|, as a source of |encoding| writes it.
SourceText ForSource(const std::string& text, strings::LanguageCode code,
                     SourceEncoding encoding) {
  // A raw source holds the bytes of the code page themselves, so there is nothing to convert or
  // escape.
  if (encoding == SourceEncoding::kRaw) return {text, false};
  SourceText written;
  // One byte without a UTF-8 form is enough to have all the high bytes of this text escaped.
  if (!CodePageToUtf8(text, CodePageOf(code), &written.text)) {
    written = {text, true};  // bytes that have no UTF-8 form stay bytes
  }
  return written;
}

// The text as one or more quoted pieces, a new piece after each line feed.
std::vector<std::string> QuotedPieces(const SourceText& source) {
  const std::string& text = source.text;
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
        // Control characters, and high bytes where asked for, become two digits: 0x1B gives \x1B,
        // from its upper four bits 1 and its lower four 11.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && source.escape_high)) {
          const char digits[] = "0123456789ABCDEF";
          piece += "\\x";
          piece += digits[c >> 4];
          piece += digits[c & 15];
        } else {
          piece += static_cast<char>(c);
        }
    }
    // A line feed at the very end opens no new piece, which would be empty: "a\nb\n" makes two
    // pieces and not three.
    if (c == '\n' && i + 1 < text.size()) {
      piece += '"';
      pieces.push_back("\"");
    }
  }
  pieces.back() += '"';
  return pieces;
}

// |width| must be at least the length of |name|, since the subtraction is unsigned and would wrap.
// Later pieces are indented by 3 more, the length of " = ", so that their quotes stand below the
// first.
void WriteField(const std::string& name, size_t width, const SourceText& text,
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

// After a failure |messages| is empty or holds just what was converted before the error, so the
// result must be checked before it is used.
bool ParseMessageSource(const std::string& file_name, const std::string& source,
                        SourceEncoding encoding, MessageSet* messages,
                        std::string* error) {
  *messages = MessageSet();
  Parser parser(file_name, encoding, messages);
  int number = 0;
  size_t first = 0;
  // In a raw source these three bytes are not skipped and belong to the first line.
  if (encoding == SourceEncoding::kUtf8 && source.compare(0, 3, kByteOrderMark) == 0) {
    first = 3;
  }
  for (size_t start = first; start < source.size();) {
    size_t end = source.find('\n', start);
    // A last line without a line feed is read like the others.
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    // Lines may end in CR LF; the CR is taken off so that it is not an unexpected character after
    // the closing quote.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (!parser.ParseLine(line, ++number)) {
      *error = parser.error();
      return false;
    }
  }
  if (!parser.Finish()) {
    *error = parser.error();
    return false;
  }
  return true;
}

std::string WriteMessageSource(const MessageSet& messages,
                               const std::vector<std::string>& heading,
                               SourceEncoding encoding) {
  std::string out;
  for (const std::string& line : heading) {
    out += line.empty() ? "#\n" : "# " + line + "\n";
  }
  // The width of "comment" without its terminating zero, 7, is the least. Languages without texts
  // are left out, so that a long unused name does not widen the column.
  size_t width = sizeof kCommentWord - 1;
  for (strings::LanguageCode code = 1; code <= strings::kLanguageCount; ++code) {
    if (!messages.languages[code].empty()) {
      width = std::max(width, SourceLanguageName(code).size());
    }
  }
  for (int n = 1; n <= messages.MessageCount(); ++n) {
    out += "\n[" + std::to_string(n) + "]\n";
    // Starts empty for each message, as the parser also drops the comment at a message number.
    SourceText comment;
    for (strings::LanguageCode code = 1; code <= strings::kLanguageCount;
         ++code) {
      const std::vector<MessageEntry>& texts = messages.languages[code];
      // This language ended at an earlier message.
      if (static_cast<int>(texts.size()) < n) continue;
      const MessageEntry& entry = texts[n - 1];
      const SourceText entry_comment = ForSource(entry.comment, code, encoding);
      // Compared as written, escapes included. When a text without a comment follows one that has
      // one, an empty comment is written; otherwise the parser would give the earlier comment to
      // this text as well.
      if (entry_comment != comment) {
        WriteField(kCommentWord, width, entry_comment, &out);
        comment = entry_comment;
      }
      WriteField(SourceLanguageName(code), width,
                 ForSource(entry.text, code, encoding), &out);
    }
  }
  return out;
}

}  // namespace strings_tool
