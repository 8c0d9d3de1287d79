// Block streams (FORMAT.md, "Block streams"): data cut into blocks of at
// most 4 MiB, each stored as it is or packed with LZMA on its own, behind
// a header of 9 bytes (kind, unpacked length, packed length).
#pragma once

#include <cstddef>
#include <cstdint>

namespace deltaeng {
namespace blocks {

enum Kind : uint8_t { kStored = 0, kLzma = 1 };

constexpr size_t kHeaderSize = 9;
constexpr uint32_t kMaxBlock = 4u << 20;
// An LZMA block's dictionary: at most the largest block.
constexpr uint32_t kMaxDictionary = kMaxBlock;

struct BlockHeader {
  uint8_t kind = kStored;
  uint32_t unpacked = 0, packed = 0;
};

void EncodeBlockHeader(const BlockHeader& header, uint8_t out[kHeaderSize]);
BlockHeader DecodeBlockHeader(const uint8_t bytes[kHeaderSize]);

}  // namespace blocks
}  // namespace deltaeng
