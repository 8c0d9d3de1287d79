#include "platform/posix/process/command_line.h"

#include <cstdlib>

#include "platform/quote_argument.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Recorded {
  std::vector<std::string> arguments;
  std::string command_line;
};

Recorded& Record() {
  static Recorded recorded;
  return recorded;
}

}  // namespace

const char kCommandLineVariable[] = "PLATFORM_COMMAND_LINE";

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  std::string program;
  bool quoted = false;
  for (; i < n && (quoted || !IsBlank(line[i])); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else
      program += line[i];
  }
  arguments.push_back(program);
  for (;;) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::string argument;
    quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      size_t backslashes = 0;
      while (i < n && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < n && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && i + 1 < n && line[i + 1] == '"') {
          argument += '"';  // "" inside quotes is one quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, '\\');
        if (i < n && (quoted || !IsBlank(line[i]))) argument += line[i++];
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (size_t a = 0; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    if (a > 0) line += ' ';
    const bool plain = !argument.empty() &&
                       argument.find_first_of(" \t\"") == std::string::npos;
    if (a == 0 && !plain)  // the program name takes no escapes
      line += '"' + argument + '"';
    else
      line += QuoteArgument(argument);
  }
  return line;
}

std::string CommandLineTail(const std::string& line) {
  size_t i = 0;
  bool quoted = false;
  for (; i < line.size() &&
         (quoted || static_cast<unsigned char>(line[i]) > ' ');
       ++i) {
    if (line[i] == '"') quoted = !quoted;
  }
  while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
  return line.substr(i);
}

void RecordArguments(int argc, char** argv) {
  Recorded& recorded = Record();
  recorded.arguments.assign(argv, argv + argc);
  const char* given = std::getenv(kCommandLineVariable);
  if (given != nullptr && SplitCommandLine(given) == recorded.arguments) {
    recorded.command_line = given;
  } else {
    recorded.command_line = JoinCommandLine(recorded.arguments);
  }
  unsetenv(kCommandLineVariable);
}

const std::vector<std::string>& RecordedArguments() {
  return Record().arguments;
}

const std::string& RecordedCommandLine() { return Record().command_line; }

}  // namespace platform
