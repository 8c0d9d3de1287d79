/*
 * Shows message boxes whose text and caption are looked up by number in the message table. The two
 * error boxes first put a path, or a program and its code, into the text they found. One private
 * function does this in a single pass over the format, and the two public formatting functions
 * differ in whether they hand it a number.
 */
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

void ShowProgramFailed(const std::string& program, int32_t code) {
  std::string format = strings::MessageText(kProgramFailedFormat);
  // Only an empty text brings in the built-in one; a text that lacks %s or %d is shown without
  // that detail.
  if (format.empty()) format = kProgramFailedText;
  platform::Dialogs().MessageBox(
      FormatWithPathAndNumber(format, program, code),
      strings::MessageText(kErrorCaption),
      platform::kMbOk | platform::kMbIconWarning);
}

const char kProgramFailedText[] = "%s ended with error %d.";

namespace {

// |format| with the first %s replaced by |path|, the first %d (when
// |number| is given) by the number, and each %% by one %; any other %
// sequence is kept as it is.
std::string Format(const std::string& format, const std::string& path,
                   const int32_t* number) {
  std::string result;
  bool path_placed = false;
  // Without a number this starts as true, so %d is kept as text and the null pointer is never
  // read.
  bool number_placed = number == nullptr;
  for (size_t i = 0; i < format.size(); ++i) {
    // The zero stands for the end of the format, so a single % in the last place falls through and
    // is kept.
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (format[i] == '%' && next == '%') {
      result += '%';
      ++i;
    } else if (format[i] == '%' && next == 's' && !path_placed) {
      // The path goes straight to the result and is not scanned, so a %s or %% inside it stays as
      // it is.
      result += path;
      path_placed = true;
      ++i;
    } else if (format[i] == '%' && next == 'd' && !number_placed) {
      result += std::to_string(*number);
      number_placed = true;
      ++i;
    } else {
      // For an unknown sequence such as %n this adds the %, and the next round adds the n.
      result += format[i];
    }
  }
  return result;
}

}  // namespace

std::string FormatWithPath(const std::string& format, const std::string& path) {
  return Format(format, path, nullptr);
}

std::string FormatWithPathAndNumber(const std::string& format,
                                    const std::string& path, int32_t number) {
  return Format(format, path, &number);
}

}  // namespace updater
