/*
 * Walks a resource file from block to block by adding each size field to the current offset,
 * without using the map. Layout condenses the result of WalkBlocks into short lines for
 * comparison, such as "STR# 258 78" or "free 76".
 */
#include "strings/iff/testing/iff_walk.h"

namespace iff_testing {

namespace {

uint32_t Big(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

}  // namespace

std::vector<Block> WalkBlocks(const std::string& file_bytes) {
  std::vector<Block> blocks;
  size_t at = 64;
  while (at + 76 <= file_bytes.size()) {
    Block block;
    block.offset = static_cast<int32_t>(at);
    block.type = file_bytes.substr(at, 4);
    block.size = static_cast<int32_t>(Big(file_bytes, at + 4, 4));
    // The minimum of 76 makes each step move forward, so the loop ends. A field above 0x7FFFFFFF
    // turns negative and stops the walk here too.
    if (block.size < 76 || block.size > 0x40000000) break;
    block.id = static_cast<int16_t>(Big(file_bytes, at + 8, 2));
    block.flags = static_cast<uint16_t>(Big(file_bytes, at + 10, 2));
    std::string name = file_bytes.substr(at + 12, 64);
    block.name = name.substr(0, name.find('\0'));
    // A block that claims more bytes than the file has is still reported, with its data cut at the
    // end of the file.
    block.data = file_bytes.substr(at + 76, block.size - 76);
    blocks.push_back(block);
    at += block.size;
  }
  return blocks;
}

std::vector<std::string> Layout(const std::string& file_bytes) {
  std::vector<std::string> layout;
  for (const Block& block : WalkBlocks(file_bytes)) {
    layout.push_back(block.Free() ? "free " + std::to_string(block.size)
                                  : block.type + " " + std::to_string(block.id) +
                                        " " + std::to_string(block.size));
  }
  return layout;
}

uint32_t HeaderMapOffset(const std::string& file_bytes) {
  // Too short a file gives 0, the same value as a header whose map offset is unset.
  return file_bytes.size() < 64 ? 0 : Big(file_bytes, 60, 4);
}

}  // namespace iff_testing
