#include "platform/posix/console/console_keys.h"

#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

constexpr char kEscape = '\x1b';

// A key without a character: its virtual key and scan code.
struct NamedKey {
  uint16_t virtual_key;
  uint16_t scan_code;
  bool enhanced;
};

constexpr NamedKey kUp{0x26, 0x48, true};
constexpr NamedKey kDown{0x28, 0x50, true};
constexpr NamedKey kRight{0x27, 0x4D, true};
constexpr NamedKey kLeft{0x25, 0x4B, true};
constexpr NamedKey kHome{0x24, 0x47, true};
constexpr NamedKey kEnd{0x23, 0x4F, true};
constexpr NamedKey kInsert{0x2D, 0x52, true};
constexpr NamedKey kDelete{0x2E, 0x53, true};
constexpr NamedKey kPageUp{0x21, 0x49, true};
constexpr NamedKey kPageDown{0x22, 0x51, true};
constexpr NamedKey kUnknown{0, 0, false};

NamedKey FunctionKey(int number) {  // F1 to F12
  const uint16_t scan = number <= 10 ? static_cast<uint16_t>(0x3A + number)
                                     : static_cast<uint16_t>(0x4C + number);
  return {static_cast<uint16_t>(0x6F + number), scan, false};
}

InputRecord KeyDown() {
  InputRecord record;
  record.event_type = kKeyEvent;
  record.key_down = true;
  record.repeat_count = 1;
  return record;
}

InputRecord Named(const NamedKey& key) {
  InputRecord record = KeyDown();
  record.virtual_key_code = key.virtual_key;
  record.virtual_scan_code = key.scan_code;
  if (key.enhanced) record.control_key_state = kEnhancedKey;
  return record;
}

InputRecord Character(unsigned char byte) {
  InputRecord record = KeyDown();
  record.ascii_char = static_cast<char>(byte);
  if (byte == '\r' || byte == '\n') {
    record.ascii_char = '\r';
    record.virtual_key_code = 0x0D;
    record.virtual_scan_code = 0x1C;
  } else if (byte == 0x7F || byte == 0x08) {
    record.ascii_char = '\b';
    record.virtual_key_code = 0x08;
    record.virtual_scan_code = 0x0E;
  } else if (byte == '\t') {
    record.virtual_key_code = 0x09;
    record.virtual_scan_code = 0x0F;
  } else if (byte == kEscape) {
    record.virtual_key_code = 0x1B;
    record.virtual_scan_code = 0x01;
  } else if (byte == ' ') {
    record.virtual_key_code = 0x20;
    record.virtual_scan_code = 0x39;
  } else if (byte >= 1 && byte <= 26) {
    record.virtual_key_code = static_cast<uint16_t>('A' + byte - 1);
    record.control_key_state = kLeftCtrlPressed;
  } else if (byte >= 'a' && byte <= 'z') {
    record.virtual_key_code = static_cast<uint16_t>(byte - 'a' + 'A');
  } else if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
    record.virtual_key_code = byte;
  }
  return record;
}

// ESC O <final>: the keypad's application mode.
NamedKey ShiftThreeKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return FunctionKey(1);
    case 'Q': return FunctionKey(2);
    case 'R': return FunctionKey(3);
    case 'S': return FunctionKey(4);
    default: return kUnknown;
  }
}

// ESC [ <parameters> <final>.
NamedKey ControlSequenceKey(const std::string& parameters, char final) {
  if (final != '~') return ShiftThreeKey(final);
  const int number = std::atoi(parameters.c_str());
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return kEnd;
    case 5: return kPageUp;
    case 6: return kPageDown;
    case 11: case 12: case 13: case 14: case 15:
      return FunctionKey(number - 10);
    case 17: case 18: case 19: case 20: case 21:
      return FunctionKey(number - 11);
    case 23: case 24:
      return FunctionKey(number - 12);
    default: return kUnknown;
  }
}

}  // namespace

size_t DecodeTerminalKey(const std::string& bytes, bool complete,
                         InputRecord* record) {
  if (bytes[0] != kEscape) {
    *record = Character(static_cast<unsigned char>(bytes[0]));
    return 1;
  }
  if (bytes.size() == 1) {
    if (!complete) return 0;
    *record = Character(static_cast<unsigned char>(kEscape));
    return 1;
  }
  if (bytes[1] == 'O') {
    if (bytes.size() >= 3) {
      *record = Named(ShiftThreeKey(bytes[2]));
      return 3;
    }
  } else if (bytes[1] == '[') {
    // Parameter and intermediate bytes, then one final byte.
    size_t end = 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F)
      ++end;
    if (end < bytes.size()) {
      const std::string parameters = bytes.substr(2, end - 2);
      *record = Named(ControlSequenceKey(parameters.substr(
                                             0, parameters.find(';')),
                                         bytes[end]));
      return end + 1;
    }
    if (complete) {  // a cut sequence: consumed, names no key
      *record = Named(kUnknown);
      return bytes.size();
    }
    return 0;
  }
  if (!complete && bytes[1] == 'O') return 0;
  // ESC and a character: the character with Alt.
  *record = Character(static_cast<unsigned char>(bytes[1]));
  record->control_key_state |= kLeftAltPressed;
  return 2;
}

}  // namespace platform
