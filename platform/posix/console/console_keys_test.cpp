#include "platform/posix/console/console_keys.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct KeyCase {
  const char* bytes;
  size_t used;
  char ascii;
  uint16_t virtual_key;
  uint16_t scan_code;
  uint32_t state;
};

class DecodeTerminalKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DecodeTerminalKeyTest, DecodesTheKeyAtTheStart) {
  const KeyCase& key = GetParam();
  InputRecord record;
  ASSERT_EQ(key.used, DecodeTerminalKey(key.bytes, true, &record));
  EXPECT_EQ(kKeyEvent, record.event_type);
  EXPECT_TRUE(record.key_down);
  EXPECT_EQ(key.ascii, record.ascii_char);
  EXPECT_EQ(key.virtual_key, record.virtual_key_code);
  EXPECT_EQ(key.scan_code, record.virtual_scan_code);
  EXPECT_EQ(key.state, record.control_key_state);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeTerminalKeyTest,
    ::testing::Values(
        KeyCase{"a", 1, 'a', 'A', 0, 0}, KeyCase{"Zx", 1, 'Z', 'Z', 0, 0},
        KeyCase{"7", 1, '7', '7', 0, 0}, KeyCase{"\r", 1, '\r', 0x0D, 0x1C, 0},
        KeyCase{"\n", 1, '\r', 0x0D, 0x1C, 0},
        KeyCase{"\x7f", 1, '\b', 0x08, 0x0E, 0},
        KeyCase{"\x03", 1, '\x03', 'C', 0, kLeftCtrlPressed},
        KeyCase{"\x1b", 1, '\x1b', 0x1B, 0x01, 0},
        KeyCase{"\x1bx", 2, 'x', 'X', 0, kLeftAltPressed},
        KeyCase{"\xe9", 1, '\xe9', 0, 0, 0},
        // Cursor block: no character, enhanced.
        KeyCase{"\x1b[A", 3, 0, 0x26, 0x48, kEnhancedKey},
        KeyCase{"\x1bOB", 3, 0, 0x28, 0x50, kEnhancedKey},
        KeyCase{"\x1b[1;5C", 6, 0, 0x27, 0x4D, kEnhancedKey},
        KeyCase{"\x1b[3~x", 4, 0, 0x2E, 0x53, kEnhancedKey},
        KeyCase{"\x1b[6~", 4, 0, 0x22, 0x51, kEnhancedKey},
        KeyCase{"\x1b[H", 3, 0, 0x24, 0x47, kEnhancedKey},
        // Function keys: no character, not enhanced.
        KeyCase{"\x1bOP", 3, 0, 0x70, 0x3B, 0},
        KeyCase{"\x1b[15~", 5, 0, 0x74, 0x3F, 0},
        KeyCase{"\x1b[21~", 5, 0, 0x79, 0x44, 0},
        KeyCase{"\x1b[24~", 5, 0, 0x7B, 0x58, 0},
        // Sequences that name no key are consumed whole.
        KeyCase{"\x1b[99~a", 5, 0, 0, 0, 0}, KeyCase{"\x1b[12", 4, 0, 0, 0, 0}));

TEST(DecodeTerminalKeyTest, WaitsForTheRestOfASequence) {
  InputRecord record;
  for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO"})
    EXPECT_EQ(0u, DecodeTerminalKey(start, false, &record)) << start + 1;
  EXPECT_EQ(3u, DecodeTerminalKey("\x1b[D", false, &record));
  EXPECT_EQ(0x25, record.virtual_key_code);
}

}  // namespace
}  // namespace platform
