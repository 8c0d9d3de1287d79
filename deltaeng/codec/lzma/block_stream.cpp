#include "deltaeng/codec/lzma/block_stream.h"

#include "deltaeng/bytes/byte_io.h"

namespace deltaeng {
namespace blocks {

void EncodeBlockHeader(const BlockHeader& header, uint8_t out[kHeaderSize]) {
  out[0] = header.kind;
  StoreLittleEndian(out + 1, header.unpacked, 4);
  StoreLittleEndian(out + 5, header.packed, 4);
}

BlockHeader DecodeBlockHeader(const uint8_t bytes[kHeaderSize]) {
  BlockHeader header;
  header.kind = bytes[0];
  header.unpacked = static_cast<uint32_t>(LoadLittleEndian(bytes + 1, 4));
  header.packed = static_cast<uint32_t>(LoadLittleEndian(bytes + 5, 4));
  return header;
}

}  // namespace blocks
}  // namespace deltaeng
