#include "deltaeng/methods/compact/compact_decoder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "deltaeng/bytes/byte_add.h"
#include "deltaeng/codec/lzma/block_stream_reader.h"
#include "deltaeng/codec/lzma/lzma_reader.h"
#include "deltaeng/methods/compact/compact_format.h"

namespace deltaeng {
namespace {

using compact::kStreams;

constexpr size_t kPiece = 64 * 1024;
constexpr size_t kControlBuffer = 4 * 1024;

Status Damaged(const std::string& what) {
  return Status::Damaged("the delta is damaged: " + what);
}

class Decoder {
 public:
  Decoder(Reader& old_file, uint64_t new_size, Writer& out, Method method)
      : blocks_(method == Method::kBlocks),
        integers_(blocks_ ? compact::kIntegers63 : compact::kIntegers32),
        old_(old_file),
        new_size_(new_size),
        out_(out),
        piece_(static_cast<size_t>(std::min<uint64_t>(kPiece, new_size))),
        difference_(piece_.size()) {}

  Status Run(Reader& delta) {
    Status status = OpenStreams(delta);
    while (status.ok() && written_ < new_size_) status = Step();
    if (!status.ok()) return status;
    if (control_at_ != control_.size() || streams_[compact::kControl]->left() > 0)
      return Damaged("its control stream goes on past the end of the new file");
    for (auto& stream : streams_) {
      status = stream->Finish();
      if (!status.ok()) return status;
    }
    return Status::Ok();
  }

 private:
  Status OpenStreams(Reader& delta) {
    uint8_t bytes[compact::kHeaderSize];
    if (delta.Size() < sizeof bytes) return Damaged("it is cut short");
    if (!delta.ReadAt(0, bytes, sizeof bytes))
      return Status::ReadFailed("the delta could not be read");
    const compact::Header header = compact::DecodeHeader(bytes);
    uint64_t at = sizeof bytes;
    for (int i = 0; i < kStreams; ++i) {
      if (!RangeWithin(at, header.packed[i], delta.Size()))
        return Damaged("its streams run past its end");
      slices_[i] = std::make_unique<SliceReader>(delta, at, header.packed[i]);
      at += header.packed[i];
    }
    if (at != delta.Size()) return Damaged("it holds more than its streams");
    const uint64_t difference = header.unpacked[compact::kDifference];
    const uint64_t extra = header.unpacked[compact::kExtra];
    if (difference > new_size_ || extra != new_size_ - difference)
      return Damaged("its streams do not add up to the size of the new file");
    for (int i = 0; i < kStreams; ++i) {
      if (blocks_)
        streams_[i] = std::make_unique<BlockStreamReader>(*slices_[i], header.unpacked[i]);
      else
        streams_[i] = std::make_unique<LzmaReader>(*slices_[i], header.unpacked[i],
                                                   kMaxCompactDictionary);
      Status status = streams_[i]->Start();
      if (!status.ok()) return status;
    }
    return Status::Ok();
  }

  Status ControlInteger(uint64_t* value) {
    *value = 0;
    for (int i = 0; i < integers_.max_bytes; ++i) {
      if (control_at_ == control_.size()) {
        UnpackedStream& stream = *streams_[compact::kControl];
        if (stream.left() == 0) return Damaged("its control stream ends inside a step");
        control_.resize(static_cast<size_t>(std::min<uint64_t>(kControlBuffer, stream.left())));
        control_at_ = 0;
        Status status = stream.Read(control_.data(), control_.size());
        if (!status.ok()) return status;
      }
      const uint8_t byte = control_[control_at_++];
      // A tenth group holds bit 63 and up, all beyond the limit.
      if (i == 9 && (byte & 0x7F) != 0) break;
      *value |= uint64_t(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) {
        if (*value >= integers_.limit) break;
        return Status::Ok();
      }
    }
    return Damaged("its control stream holds a number that is too large");
  }

  Status Step() {
    uint64_t copy = 0, extra = 0, seek = 0;
    Status status = ControlInteger(&copy);
    if (status.ok()) status = ControlInteger(&extra);
    if (status.ok()) status = ControlInteger(&seek);
    if (!status.ok()) return status;
    if (copy > new_size_ - written_ || extra > new_size_ - written_ - copy)
      return Damaged("a step runs past the end of the new file");
    if (!RangeWithin(position_, copy, old_.Size()))
      return Damaged("a step reads outside the old file");
    status = Copy(copy);
    if (status.ok()) status = Extra(extra);
    if (!status.ok()) return status;
    const int64_t move = compact::IntegerToSeek(seek);
    if (move < 0 ? uint64_t(-move) > position_ : uint64_t(move) > old_.Size() - position_)
      return Damaged("a step moves outside the old file");
    position_ += move;
    return Status::Ok();
  }

  Status Copy(uint64_t size) {
    while (size > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(size, kPiece));
      if (!old_.ReadAt(position_, piece_.data(), n))
        return Status::ReadFailed("the old file could not be read");
      Status status = streams_[compact::kDifference]->Read(difference_.data(), n);
      if (!status.ok()) return status;
      AddBytes(piece_.data(), difference_.data(), n);
      status = Write(n);
      if (!status.ok()) return status;
      position_ += n;
      size -= n;
    }
    return Status::Ok();
  }

  Status Extra(uint64_t size) {
    while (size > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(size, kPiece));
      Status status = streams_[compact::kExtra]->Read(piece_.data(), n);
      if (status.ok()) status = Write(n);
      if (!status.ok()) return status;
      size -= n;
    }
    return Status::Ok();
  }

  Status Write(size_t n) {
    if (!out_.Write(piece_.data(), n)) return Status::WriteFailed("the new file cannot be written");
    written_ += n;
    return Status::Ok();
  }

  const bool blocks_;
  const compact::IntegerBounds integers_;
  Reader& old_;
  const uint64_t new_size_;
  Writer& out_;
  std::unique_ptr<SliceReader> slices_[kStreams];
  std::unique_ptr<UnpackedStream> streams_[kStreams];
  std::vector<uint8_t> control_;
  size_t control_at_ = 0;
  std::vector<uint8_t> piece_, difference_;
  uint64_t position_ = 0, written_ = 0;
};

}  // namespace

Status DecodeCompact(Reader& delta, Reader& old_file, uint64_t new_size, Writer& out,
                     Method method) {
  return Decoder(old_file, new_size, out, method).Run(delta);
}

}  // namespace deltaeng
