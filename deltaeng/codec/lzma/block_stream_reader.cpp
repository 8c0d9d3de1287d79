#include "deltaeng/codec/lzma/block_stream_reader.h"

#include <algorithm>

#include "deltaeng/codec/lzma/lzma_properties.h"

namespace deltaeng {

BlockStreamReader::BlockStreamReader(Reader& packed, uint64_t unpacked)
    : packed_(packed), unpacked_(unpacked), lzma_(packed) {}

BlockStreamReader::~BlockStreamReader() = default;

Status BlockStreamReader::Start() {
  return Status::Ok();
}

Status BlockStreamReader::NextBlock() {
  uint8_t bytes[blocks::kHeaderSize];
  if (!RangeWithin(next_, sizeof bytes, packed_.Size()))
    return CompressedDataDamaged("a block stream ends inside a block's header");
  if (!packed_.ReadAt(next_, bytes, sizeof bytes))
    return Status::ReadFailed("the patch file cannot be read");
  block_ = blocks::DecodeBlockHeader(bytes);
  block_start_ = next_ + sizeof bytes;
  block_done_ = 0;
  if (block_.kind != blocks::kStored && block_.kind != blocks::kLzma)
    return CompressedDataDamaged("a block of an unknown kind");
  if (block_.unpacked == 0 || block_.unpacked > blocks::kMaxBlock)
    return CompressedDataDamaged("a block of a wrong length");
  if (block_.unpacked > unpacked_ - produced_)
    return CompressedDataDamaged("a block unpacks past the end of its stream");
  if (block_.kind == blocks::kStored && block_.packed != block_.unpacked)
    return CompressedDataDamaged("a stored block whose lengths differ");
  if (!RangeWithin(block_start_, block_.packed, packed_.Size()))
    return CompressedDataDamaged("a block runs past the end of its stream");
  next_ = block_start_ + block_.packed;
  if (block_.kind == blocks::kLzma) return lzma_.Begin(block_start_, block_.packed, block_.unpacked);
  return Status::Ok();
}

Status BlockStreamReader::Read(void* out, size_t size) {
  if (size > left()) return CompressedDataDamaged("a stream has fewer bytes than the data needs");
  uint8_t* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    if (block_done_ == block_.unpacked) {
      Status status = NextBlock();
      if (!status.ok()) return status;
    }
    const uint32_t n = static_cast<uint32_t>(
        std::min<uint64_t>(size, block_.unpacked - block_done_));
    if (block_.kind == blocks::kLzma) {
      Status status = lzma_.Read(p, n);
      if (!status.ok()) return status;
    } else if (!packed_.ReadAt(block_start_ + block_done_, p, n)) {
      return Status::ReadFailed("the patch file cannot be read");
    }
    block_done_ += n;
    produced_ += n;
    p += n;
    size -= n;
  }
  return Status::Ok();
}

Status BlockStreamReader::Finish() {
  if (left() > 0) return CompressedDataDamaged("a stream ends early");
  if (next_ != packed_.Size())
    return CompressedDataDamaged("a block stream goes on past its data");
  return Status::Ok();
}

}  // namespace deltaeng
