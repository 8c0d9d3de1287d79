#include "strings/messages/message_text.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "updater/expand_tokens.h"

namespace strings {

StringTable messageTable;

std::string MessageText(int n) {
  // The column is the code's low byte, as the table was always indexed.
  const int column = static_cast<uint8_t>(currentLanguage - 1);
  const std::optional<std::string_view> text = messageTable.GetText(n, column);
  if (!text) return std::string();
  std::string copy(*text);
  updater::ExpandTokens(copy);
  return copy;
}

void ResetMessages() {
  messageTable = StringTable();
  currentLanguage = kDefaultLanguage;
}

}  // namespace strings
