#include "updater/message_box.h"

#include "platform/dialog.h"
#include "strings/messages/message_text.h"
#include "updater/message_numbers.h"

namespace updater {

int32_t ShowMessage(int text, int caption, uint32_t style) {
  const std::string shown = strings::MessageText(text);
  return platform::Dialogs().MessageBox(shown, strings::MessageText(caption),
                                        style);
}

void ShowPathNotFound(const std::string& path) {
  const std::string shown =
      FormatWithPath(strings::MessageText(kPathNotFoundFormat), path);
  platform::Dialogs().MessageBox(shown, strings::MessageText(kErrorCaption),
                                 platform::kMbOk | platform::kMbIconWarning);
}

std::string FormatWithPath(const std::string& format, const std::string& path) {
  std::string result;
  bool path_placed = false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (format[i] == '%' && next == '%') {
      result += '%';
      ++i;
    } else if (format[i] == '%' && next == 's' && !path_placed) {
      result += path;
      path_placed = true;
      ++i;
    } else {
      result += format[i];
    }
  }
  return result;
}

}  // namespace updater
