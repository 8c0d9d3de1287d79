// Reads the run of blocks of a resource file straight from its bytes, for
// tests of writers. Like the writer of test files beside it, it spells the
// format out itself and shares no code with the reader or the writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iff_testing {

struct Block {
  int32_t offset = 0;
  std::string type;  // the four characters
  int32_t size = 0;  // header included
  int16_t id = 0;
  uint16_t flags = 0;
  std::string name;
  std::string data;  // the bytes of the file after the header, up to size

  bool Free() const { return (flags & 0x0004) != 0; }
};

// The blocks from offset 64 on, up to the first place where no 76-byte
// header can be read or its size is below 76 or above 0x40000000.
std::vector<Block> WalkBlocks(const std::string& file_bytes);

// The blocks in short: "TYPE id size" for each live block, "free size" for
// each free one, in file order.
std::vector<std::string> Layout(const std::string& file_bytes);

// The map offset of the file header (bytes 60 to 63, big-endian).
uint32_t HeaderMapOffset(const std::string& file_bytes);

}  // namespace iff_testing
