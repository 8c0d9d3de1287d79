#include <windows.h>

#include "platform/backend.h"

namespace platform {
namespace {

class MessageBoxDialog : public Dialog {
 public:
  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t style) override {
    // A box that could not be shown is 0 (Wine without a display says -1).
    const int answer =
        ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
    return answer > 0 ? answer : 0;
  }
};

}  // namespace

Dialog& BackendDialogs() {
  static MessageBoxDialog dialog;
  return dialog;
}

}  // namespace platform
