#include "platform/posix/dialog/terminal_dialog.h"

#include <unistd.h>

#include <cerrno>

#include "platform/last_error.h"
#include "platform/posix/console/terminal_text.h"

namespace platform {
namespace {

// Writes |text| (ANSI) to |fd|, converted for a UTF-8 terminal.
void WriteAll(int fd, const std::string& ansi) {
  const std::string text = IsUtf8Terminal(fd) ? AnsiToUtf8(ansi) : ansi;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed stream: the box is shown to no one
    done += static_cast<size_t>(n);
  }
}

// Reads one line into |line| without its line feed; false when the input
// ended before a line feed (|line| then holds what came before the end).
bool ReadLine(int fd, std::string* line) {
  for (;;) {
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
    line->push_back(c);
  }
}

bool IsYes(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return false;
  const size_t last = line.find_last_not_of(" \t\r");
  std::string word = line.substr(first, last - first + 1);
  for (char& c : word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return word == "y" || word == "yes";
}

}  // namespace

const char* DialogKind(uint32_t style) {
  switch (style & kMbIconMask) {
    case kMbIconError:
      return "error";
    case kMbIconWarning:
      return "warning";
    case kMbIconInformation:
    case kMbIconQuestion:
      return "info";
    default:
      return "none";
  }
}

int32_t TerminalDialog::MessageBox(const std::string& text,
                                   const std::string& caption,
                                   uint32_t style) {
  const uint32_t buttons = style & kMbTypeMask;
  if (buttons != kMbOk && buttons != kMbYesNo) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::string shown = "[" + std::string(DialogKind(style)) + "] " + caption +
                      "\n" + text + "\n";
  if (buttons == kMbOk) {
    WriteAll(output_, shown);
    return kIdOk;
  }
  WriteAll(output_, shown + "[y/n]? ");
  std::string answer;
  const bool line_ended = input_ >= 0 && ReadLine(input_, &answer);
  if (input_ < 0 || !isatty(input_)) {
    WriteAll(output_, answer + "\n");
  } else if (!line_ended) {
    WriteAll(output_, "\n");  // the terminal echoed no line feed
  }
  return IsYes(answer) ? kIdYes : kIdNo;
}

}  // namespace platform
