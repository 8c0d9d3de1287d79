#include "platform/posix/console/terminal_text.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/text/ansi_names.h"

namespace platform {
namespace {

bool LocaleIsUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  if (name == nullptr || *name == '\0') return false;  // the C locale
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t{});
  if (locale != locale_t{}) {
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8;
  }
  // A locale that is not installed here: its name tells.
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.find("utf-8") != std::string::npos ||
         lower.find("utf8") != std::string::npos;
}

// A stream that writes to descriptor |fd| in UTF-8 what it is given in ANSI.
ssize_t WriteConverted(void* cookie, const char* bytes, size_t size) {
  const int fd = *static_cast<int*>(cookie);
  const std::string shown = AnsiToUtf8(std::string(bytes, size));
  size_t done = 0;
  while (done < shown.size()) {
    const ssize_t put = write(fd, shown.data() + done, shown.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return -1;
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(size);
}

FILE* ConvertingStream(int* fd, int buffering) {
  cookie_io_functions_t functions = {};
  functions.write = WriteConverted;
  FILE* stream = fopencookie(fd, "w", functions);
  if (stream != nullptr) setvbuf(stream, nullptr, buffering, BUFSIZ);
  return stream;
}

}  // namespace

bool IsUtf8Terminal(int fd) { return isatty(fd) && LocaleIsUtf8(); }

std::string AnsiToUtf8(const std::string& ansi) { return LinuxNameOf(ansi); }

std::string Utf8ToAnsi(const std::string& utf8) { return AnsiNameOf(utf8); }

void ShowStandardOutputsOnTerminal() {
  static int output_fd = STDOUT_FILENO;
  static int error_fd = STDERR_FILENO;
  if (IsUtf8Terminal(output_fd)) {
    if (FILE* stream = ConvertingStream(&output_fd, _IOLBF)) stdout = stream;
  }
  if (IsUtf8Terminal(error_fd)) {
    if (FILE* stream = ConvertingStream(&error_fd, _IONBF)) stderr = stream;
  }
}

}  // namespace platform
