// The stand-in's message boxes: the terminal dialogue on standard error.
//
// The answer is read from standard input: when it is the terminal, the user
// answers there; when it was redirected, the redirection is what the caller
// chose, so that a test or a script answers through it. Only when standard
// input is closed is the controlling terminal (/dev/tty) asked; without one
// every answer is No.
#include <fcntl.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/posix/dialog/terminal_dialog.h"

namespace platform {
namespace {

class StandardStreamDialog : public Dialog {
 public:
  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t style) override {
    if (fcntl(STDIN_FILENO, F_GETFD) != -1) {
      return TerminalDialog(STDIN_FILENO, STDERR_FILENO)
          .MessageBox(text, caption, style);
    }
    const int terminal = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    const int32_t answer =
        TerminalDialog(terminal, STDERR_FILENO).MessageBox(text, caption, style);
    if (terminal >= 0) close(terminal);
    return answer;
  }
};

}  // namespace

Dialog& BackendDialogs() {
  static StandardStreamDialog dialog;
  return dialog;
}

}  // namespace platform
