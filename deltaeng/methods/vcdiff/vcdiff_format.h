// The parts of the VCDIFF delta format (RFC 3284) that the encoder and the
// decoder share: the header and indicator bits, the default instruction
// code table, the address cache and the variable-length integers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace deltaeng {
namespace vcdiff {

constexpr uint8_t kMagic[4] = {0xD6, 0xC3, 0xC4, 0x00};  // "VCD" + version 0

// Header indicator.
constexpr uint8_t kHeaderSecondaryCompression = 0x01;
constexpr uint8_t kHeaderCodeTable = 0x02;
constexpr uint8_t kHeaderApplicationData = 0x04;  // xdelta3's extension

// Window indicator.
constexpr uint8_t kWindowSource = 0x01;
constexpr uint8_t kWindowTarget = 0x02;
constexpr uint8_t kWindowAdler32 = 0x04;  // xdelta3's extension

// The largest target window accepted, and the one our encoder writes.
constexpr uint32_t kMaxTargetWindow = 16u << 20;
constexpr uint32_t kEncoderTargetWindow = 4u << 20;

enum InstructionType : uint8_t { kNoop = 0, kAdd = 1, kRun = 2, kCopy = 3 };

struct Instruction {
  InstructionType type = kNoop;
  uint8_t size = 0;  // 0: the size follows the code in the instructions
  uint8_t mode = 0;
};

struct CodeEntry {
  Instruction first;
  Instruction second;
};

// The default code table: 256 entries, index = instruction code.
const std::array<CodeEntry, 256>& DefaultCodeTable();

// Address modes: 0 self, 1 here, 2 to 5 near, 6 to 8 same.
constexpr int kNearSlots = 4;
constexpr int kSameSlots = 3;
constexpr int kModeSelf = 0;
constexpr int kModeHere = 1;
constexpr int kFirstNearMode = 2;
constexpr int kFirstSameMode = kFirstNearMode + kNearSlots;
constexpr int kModeCount = kFirstSameMode + kSameSlots;

// The cache of recent addresses, reset at the start of every window.
class AddressCache {
 public:
  AddressCache() { Reset(); }
  void Reset();
  void Update(uint64_t address);
  uint64_t Near(int slot) const { return near_[slot]; }
  uint64_t Same(size_t index) const { return same_[index]; }

 private:
  uint64_t near_[kNearSlots];
  int next_near_ = 0;
  uint64_t same_[kSameSlots * 256];
};

// Appends |value| as a VCDIFF integer (base 128, most significant first).
void AppendInteger(std::string& out, uint64_t value);
size_t IntegerLength(uint64_t value);

}  // namespace vcdiff
}  // namespace deltaeng
