#include "updater/message_box.h"

#include "platform/dialog.h"
#include "strings/messages/message_text.h"
#include "updater/message_numbers.h"

namespace updater {

int32_t ShowMessage(int text, int caption, uint32_t style) {
  const std::string shown = MessageOrBuiltIn(text);
  return platform::Dialogs().MessageBox(shown, strings::MessageText(caption),
                                        style);
}

namespace {

constexpr size_t kNamesShown = 10;

void ShowError(const std::string& text) {
  platform::Dialogs().MessageBox(text, strings::MessageText(kErrorCaption),
                                 platform::kMbOk | platform::kMbIconWarning);
}

}  // namespace

void ShowPathNotFound(const std::string& path) {
  ShowError(FormatWithPath(strings::MessageText(kPathNotFoundFormat), path));
}

void ShowProgramFailed(const std::string& program, int32_t code) {
  ShowError(ProgramFailedText(program, code));
}

std::string ProgramFailedText(const std::string& program, int32_t code) {
  return FormatWithPathAndNumber(MessageOrBuiltIn(kProgramFailedFormat),
                                 program, code);
}

void ShowNotChanged(const std::vector<std::string>& unchanged) {
  std::string names;
  for (size_t i = 0; i < unchanged.size() && i < kNamesShown; ++i)
    names += (i == 0 ? "" : "\n") + unchanged[i];
  if (unchanged.size() > kNamesShown)
    names += "\n(+" + std::to_string(unchanged.size() - kNamesShown) + ")";
  ShowError(FormatWithPath(MessageOrBuiltIn(kNotChangedFormat), names));
}

void ShowPatchFailed(const std::string& reason, bool game_changed) {
  ShowError(reason + "\n\n" +
            MessageOrBuiltIn(game_changed ? kEarlierChangesKeptMessage
                                          : kGameUnchangedMessage));
}

const char* BuiltInText(int n) {
  switch (n) {
    case kProgramFailedFormat:
      return "%s ended with error %d.";
    case kNotChangedFormat:
      return "The update could not change these files and values:\n%s\n"
             "Close the game and run the update again.";
    case kRestartMessage:
      return "The update finishes when Windows restarts. Please restart "
             "your computer.";
    case kPatchDamagedMessage:
      return "The files of this update are damaged. Download the update "
             "again, then run it.";
    case kPatchOtherVersionMessage:
      return "A file of the game is not the version that this update "
             "changes. Reinstall the game, then run the update.";
    case kPatchInUseMessage:
      return "A file of the game is in use. Close the game and every "
             "program that uses its files, then run the update again.";
    case kPatchReadOnlyMessage:
      return "A file of the game is read-only. Clear its read-only "
             "attribute, then run the update again.";
    case kPatchDiskFullMessage:
      return "There is not enough room on the disk. Free some space, then "
             "run the update again.";
    case kPatchStoppedMessage:
      return "The update was stopped before it could finish.";
    case kGameUnchangedMessage:
      return "Your game was not changed.";
    case kEarlierChangesKeptMessage:
      return "What the update changed before this step stays changed.";
    default:
      return "";
  }
}

std::string MessageOrBuiltIn(int n) {
  std::string text = strings::MessageText(n);
  if (text.empty()) text = BuiltInText(n);
  return text;
}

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
