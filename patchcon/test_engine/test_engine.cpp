// A patch engine for patchcon's tests: plays the callback messages of a
// script and writes down every answer, so that a test runs the real
// patchcon and checks both sides of its dialogue.
//
// TEST_ENGINE_SCRIPT names the script, TEST_ENGINE_ANSWERS the file that
// receives the answers. The script has one message per line, played in
// order (empty lines and lines starting with # are skipped):
//
//   <message> none                     data is null
//   <message> text <text>              an ANSI text; may be empty
//   <message> location <name>|<place>  a LocationRecord
//   <message> size                     an int32_t for the input size
//   <message> read <offset> <count>    a ReadRequest into <count> bytes
//   <message> fileline <source>|<target>|<flags>
//                                      a FileLineRecord; <flags> holds
//                                      the letters of the set flags (RSB)
//   return <number>                    the result of the entry (default 0)
//   continue-after-null                play on after a null answer (by
//                                      default the engine stops there)
//
// Fields take the escapes \n, \r, \\, \| and \xHH (one byte), names of
// file lines also \uXXXX (one UTF-16 unit); the field (null) is a null
// pointer. The answers file starts with the line `tail "<command tail>"`
// and `version <n>`, then has one line per message:
// `<message> -> "<answer>"` or `<message> -> NULL`, with `size=<n>` or
// `bytes="<bytes read>"` before the arrow for sizes and reads, and ends
// with `stopped` when a null answer stopped the engine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "patchcon/engine.h"

namespace {

constexpr char kNullField[] = "(null)";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Hex(const std::string& text, size_t at, size_t digits) {
  int value = 0;
  for (size_t i = at; i < at + digits; ++i) {
    const int digit = i < text.size() ? HexDigit(text[i]) : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Splits at unescaped '|' and resolves the escapes; \uXXXX stays a unit of
// its own (a value above 0xFF) so that file line names can hold it.
std::vector<std::vector<unsigned>> Fields(const std::string& text) {
  std::vector<std::vector<unsigned>> fields(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '|') {
      fields.emplace_back();
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      fields.back().push_back(static_cast<unsigned char>(c));
      continue;
    }
    const char next = text[++i];
    int value = next;
    if (next == 'n') value = '\n';
    if (next == 'r') value = '\r';
    if (next == 'x' && Hex(text, i + 1, 2) >= 0) {
      value = Hex(text, i + 1, 2);
      i += 2;
    }
    if (next == 'u' && Hex(text, i + 1, 4) >= 0) {
      value = Hex(text, i + 1, 4);
      i += 4;
    }
    fields.back().push_back(static_cast<unsigned>(value));
  }
  return fields;
}

bool IsNull(const std::vector<unsigned>& field) {
  return field == std::vector<unsigned>(kNullField,
                                        kNullField + std::strlen(kNullField));
}

std::string Narrow(const std::vector<unsigned>& field) {
  return std::string(field.begin(), field.end());
}

std::u16string Wide(const std::vector<unsigned>& field) {
  return std::u16string(field.begin(), field.end());
}

std::string Quoted(const char* bytes, size_t size) {
  std::string quoted = "\"";
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      quoted += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      quoted += escape;
    }
  }
  return quoted + "\"";
}

class Player {
 public:
  Player(EngineCallbackFunction callback, std::FILE* answers)
      : callback_(callback), answers_(answers) {}

  // Plays one script line; false when the engine stops.
  bool Play(const std::string& line) {
    try {
      return PlayLine(line);
    } catch (const std::exception&) {  // a number that does not parse
      std::fprintf(answers_, "bad script line: %s\n", line.c_str());
      return false;
    }
  }

  int32_t result() const { return result_; }

 private:
  bool PlayLine(const std::string& line) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "return") {
      words >> result_;
      return true;
    }
    if (first == "continue-after-null") {
      continue_after_null_ = true;
      return true;
    }
    const uint32_t message = static_cast<uint32_t>(std::stoul(first));
    std::string kind;
    words >> kind;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    const std::vector<std::vector<unsigned>> fields = Fields(rest);
    std::string note;
    const char* answer = nullptr;
    if (kind == "none") {
      answer = callback_(message, nullptr);
    } else if (kind == "text") {
      std::string text = Narrow(fields[0]);
      answer = callback_(message, IsNull(fields[0]) ? nullptr : &text[0]);
    } else if (kind == "location") {
      const std::string name = Narrow(fields[0]);
      const std::string place = Narrow(fields.at(1));
      LocationRecord record = {IsNull(fields[0]) ? nullptr : name.c_str(),
                               IsNull(fields[1]) ? nullptr : place.c_str()};
      answer = callback_(message, &record);
    } else if (kind == "size") {
      int32_t size = 0x5A5A5A5A;
      answer = callback_(message, &size);
      note = " size=" + std::to_string(size);
    } else if (kind == "read") {
      std::istringstream numbers(rest);
      ReadRequest request = {0, 0, nullptr};
      numbers >> request.offset >> request.count;
      std::vector<char> bytes(request.count + 1, '?');
      request.destination = bytes.data();
      answer = callback_(message, &request);
      note = " bytes=" + Quoted(bytes.data(), request.count);
    } else if (kind == "fileline") {
      const std::u16string source = Wide(fields[0]);
      const std::u16string target = Wide(fields.at(1));
      const std::string flags = Narrow(fields.at(2));
      FileLineRecord record = {
          IsNull(fields[0]) ? nullptr : source.c_str(),
          IsNull(fields[1]) ? nullptr : target.c_str(),
          flags.find('R') != std::string::npos,
          flags.find('S') != std::string::npos,
          flags.find('B') != std::string::npos};
      answer = callback_(message, &record);
    } else {
      std::fprintf(answers_, "bad script line: %s\n", line.c_str());
      return false;
    }
    std::fprintf(answers_, "%u%s -> %s\n", message, note.c_str(),
                 answer == nullptr
                     ? "NULL"
                     : Quoted(answer, std::strlen(answer)).c_str());
    std::fflush(answers_);
    if (answer == nullptr && !continue_after_null_) {
      std::fputs("stopped\n", answers_);
      return false;
    }
    return true;
  }

  EngineCallbackFunction callback_;
  std::FILE* answers_;
  int32_t result_ = 0;
  bool continue_after_null_ = false;
};


}  // namespace

extern "C" int32_t ENGINE_CALL EngineEntry(const char* command_tail,
                                           EngineCallbackFunction callback,
                                           int32_t interface_version) {
  const char* answers_path = std::getenv("TEST_ENGINE_ANSWERS");
  std::FILE* answers = std::fopen(answers_path ? answers_path : "", "wb");
  if (answers == nullptr) return -1000;  // a test without its answers file
  std::fprintf(answers, "tail %s\nversion %d\n",
               Quoted(command_tail, std::strlen(command_tail)).c_str(),
               interface_version);
  std::fflush(answers);
  Player player(callback, answers);
  const char* script_path = std::getenv("TEST_ENGINE_SCRIPT");
  std::ifstream script(script_path != nullptr ? script_path : "");
  std::string line;
  bool playing = true;
  while (playing && std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    playing = player.Play(line);
  }
  // The lines after a stop may still set the result.
  while (std::getline(script, line))
    if (line.compare(0, 7, "return ") == 0) player.Play(line);
  std::fclose(answers);
  return player.result();
}
