#include "deltaeng/apply/dialogue.h"

#include <vector>

#include "platform/code_page.h"
#include "platform/win32_values.h"

namespace deltaeng {
namespace {

// |text| in the ANSI code page as UTF-16; characters that do not convert
// are left out rather than failing the line.
std::u16string Wide(const std::string& text) {
  const int size = platform::MultiByteToWideChar(platform::kCpAcp, 0, text.c_str(),
                                                 -1, nullptr, 0);
  if (size <= 0) return std::u16string(text.begin(), text.end());
  std::vector<char16_t> wide(static_cast<size_t>(size));
  platform::MultiByteToWideChar(platform::kCpAcp, 0, text.c_str(), -1,
                                wide.data(), size);
  return std::u16string(wide.data());
}

}  // namespace

bool Dialogue::Call(uint32_t message, void* data, std::string* answer) {
  if (aborted_) return false;
  const char* result = callback_(message, data);
  if (result == nullptr) {
    aborted_ = true;
    return false;
  }
  if (answer != nullptr) *answer = result;
  return true;
}

bool Dialogue::Show(TextMessage message, const std::string& text) {
  return Call(message, const_cast<char*>(text.c_str()));
}

bool Dialogue::AskCharacterSet(std::string* answer) {
  char empty[] = "";
  return Call(kMessageCharacterSet, empty, answer);
}

bool Dialogue::AskPatchFile(std::string* answer) {
  return Call(kMessageMissingPatchFile, nullptr, answer);
}

bool Dialogue::ConfirmLocation(const std::string& name,
                               const std::string& location,
                               std::string* answer) {
  LocationRecord record{name.c_str(), location.c_str()};
  return Call(kMessageConfirmLocation, &record, answer);
}

bool Dialogue::AskFolder(const std::string& name, std::string* answer) {
  return Call(kMessageAskDirectory, const_cast<char*>(name.c_str()), answer);
}

bool Dialogue::InputSize(int32_t* size) {
  *size = 0;
  return Call(kMessageInputSize, size);
}

bool Dialogue::InputRead(int32_t offset, uint32_t count, void* destination) {
  ReadRequest request{offset, count, destination};
  return Call(kMessageInputRead, &request);
}

bool Dialogue::FileLine(const std::string& source, const std::string* target,
                        bool replaced, bool same, bool at_restart) {
  const std::u16string wide_source = Wide(source);
  const std::u16string wide_target = target != nullptr ? Wide(*target) : u"";
  FileLineRecord record{wide_source.c_str(),
                        target != nullptr ? wide_target.c_str() : nullptr,
                        replaced, same, at_restart};
  return Call(kMessageFileLine, &record);
}

bool Dialogue::RebootNotice() { return Call(kMessageRebootNeeded, nullptr); }

}  // namespace deltaeng
