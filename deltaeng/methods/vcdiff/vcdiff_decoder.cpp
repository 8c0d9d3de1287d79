#include "deltaeng/methods/vcdiff/vcdiff_decoder.h"

#include <cstring>
#include <string>
#include <vector>

#include "deltaeng/methods/vcdiff/adler32.h"
#include "deltaeng/methods/vcdiff/vcdiff_format.h"

namespace deltaeng {
namespace {

using vcdiff::CodeEntry;
using vcdiff::Instruction;

Status Damaged(const std::string& what) {
  return Status::Damaged("the delta is damaged: " + what);
}

// Reads the delta from front to back through a small buffer.
class DeltaCursor {
 public:
  explicit DeltaCursor(Reader& delta) : delta_(delta), buffer_(64 * 1024) {}

  uint64_t position() const { return position_; }
  bool AtEnd() const { return position_ >= delta_.Size(); }
  uint64_t Left() const { return delta_.Size() - position_; }

  Status Bytes(void* out, size_t size, const char* what) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (size > 0) {
      if (position_ < buffer_start_ ||
          position_ >= buffer_start_ + buffer_size_) {
        Status status = Fill(what);
        if (!status.ok()) return status;
      }
      const size_t at = static_cast<size_t>(position_ - buffer_start_);
      size_t n = buffer_size_ - at;
      if (n > size) n = size;
      std::memcpy(p, buffer_.data() + at, n);
      p += n;
      size -= n;
      position_ += n;
    }
    return Status::Ok();
  }

  Status Byte(uint8_t* out, const char* what) { return Bytes(out, 1, what); }

  Status Integer(uint64_t* out, const char* what) {
    uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
      uint8_t digit = 0;
      Status status = Byte(&digit, what);
      if (!status.ok()) return status;
      if (value > (UINT64_MAX >> 7)) break;
      value = value << 7 | (digit & 0x7F);
      if ((digit & 0x80) == 0) {
        *out = value;
        return Status::Ok();
      }
    }
    return Damaged(std::string(what) + " is too large");
  }

  // Reads big sections straight into |out|, past the buffer.
  Status Block(std::vector<uint8_t>& out, uint64_t size, const char* what) {
    if (size > Left()) return Damaged(std::string("it ends inside ") + what);
    out.resize(static_cast<size_t>(size));
    return Bytes(out.data(), out.size(), what);
  }

 private:
  Status Fill(const char* what) {
    if (AtEnd()) return Damaged(std::string("it ends inside ") + what);
    uint64_t n = Left();
    if (n > buffer_.size()) n = buffer_.size();
    if (!delta_.ReadAt(position_, buffer_.data(), static_cast<size_t>(n)))
      return Status::ReadFailed("the delta could not be read");
    buffer_start_ = position_;
    buffer_size_ = static_cast<size_t>(n);
    return Status::Ok();
  }

  Reader& delta_;
  std::vector<uint8_t> buffer_;
  uint64_t buffer_start_ = 0;
  size_t buffer_size_ = 0;
  uint64_t position_ = 0;
};

// Reads one section of a window held in memory.
struct Section {
  const uint8_t* at;
  const uint8_t* end;
  const char* name;

  bool Integer(uint64_t* out) {
    uint64_t value = 0;
    for (int i = 0; i < 10 && at < end; ++i) {
      const uint8_t digit = *at++;
      if (value > (UINT64_MAX >> 7)) return false;
      value = value << 7 | (digit & 0x7F);
      if ((digit & 0x80) == 0) {
        *out = value;
        return true;
      }
    }
    return false;
  }
};

class WindowDecoder {
 public:
  WindowDecoder(Reader& source, uint64_t source_offset, uint64_t source_size,
                std::vector<uint8_t>& target)
      : source_(source),
        source_offset_(source_offset),
        source_size_(source_size),
        target_(target) {}

  Status Run(Section data, Section instructions, Section addresses) {
    data_ = data;
    addresses_ = addresses;
    const auto& table = vcdiff::DefaultCodeTable();
    while (instructions.at < instructions.end) {
      const CodeEntry& entry = table[*instructions.at++];
      for (const Instruction& step : {entry.first, entry.second}) {
        if (step.type == vcdiff::kNoop) continue;
        uint64_t size = step.size;
        if (size == 0 && !instructions.Integer(&size))
          return Damaged("an instruction size is cut off or too large");
        Status status = Execute(step, size);
        if (!status.ok()) return status;
      }
    }
    if (written_ != target_.size())
      return Damaged("a window's instructions do not fill its target");
    if (data_.at != data_.end || addresses_.at != addresses_.end)
      return Damaged("a window holds data or addresses that no instruction uses");
    return Status::Ok();
  }

 private:
  Status Execute(const Instruction& step, uint64_t size) {
    if (size > target_.size() - written_)
      return Damaged("an instruction writes past the end of its window");
    uint8_t* out = target_.data() + written_;
    switch (step.type) {
      case vcdiff::kAdd:
        if (size > static_cast<uint64_t>(data_.end - data_.at))
          return Damaged("an ADD reads past the end of the data section");
        if (size > 0) std::memcpy(out, data_.at, size);
        data_.at += size;
        break;
      case vcdiff::kRun:
        if (data_.at == data_.end)
          return Damaged("a RUN reads past the end of the data section");
        if (size > 0) std::memset(out, *data_.at, size);
        ++data_.at;
        break;
      default: {
        Status status = Copy(step.mode, size, out);
        if (!status.ok()) return status;
      }
    }
    written_ += size;
    return Status::Ok();
  }

  Status Copy(int mode, uint64_t size, uint8_t* out) {
    const uint64_t here = source_size_ + written_;
    uint64_t address = 0;
    if (mode >= vcdiff::kFirstSameMode) {
      if (addresses_.at == addresses_.end)
        return Damaged("a COPY address is cut off");
      address = cache_.Same((mode - vcdiff::kFirstSameMode) * 256 + *addresses_.at++);
    } else {
      uint64_t value = 0;
      if (!addresses_.Integer(&value))
        return Damaged("a COPY address is cut off or too large");
      if (mode == vcdiff::kModeSelf) {
        address = value;
      } else if (mode == vcdiff::kModeHere) {
        if (value > here) return Damaged("a COPY address lies before the start");
        address = here - value;
      } else {
        address = cache_.Near(mode - vcdiff::kFirstNearMode) + value;
        if (address < value) return Damaged("a COPY address is too large");
      }
    }
    cache_.Update(address);
    if (address >= here)
      return Damaged("a COPY reads from beyond the bytes decoded so far");
    if (size == 0) return Status::Ok();
    if (address < source_size_) {
      uint64_t n = source_size_ - address;
      if (n > size) n = size;
      if (!source_.ReadAt(source_offset_ + address, out, static_cast<size_t>(n)))
        return Status::ReadFailed("the old file could not be read");
      out += n;
      size -= n;
      address = source_size_;
    }
    // From the target: byte by byte where the copy overlaps what it writes.
    const uint8_t* from = target_.data() + (address - source_size_);
    if (from + size <= out) {
      std::memcpy(out, from, size);
    } else {
      for (uint64_t i = 0; i < size; ++i) out[i] = from[i];
    }
    return Status::Ok();
  }

  Reader& source_;
  uint64_t source_offset_ = 0;
  uint64_t source_size_ = 0;
  std::vector<uint8_t>& target_;
  uint64_t written_ = 0;
  Section data_{};
  Section addresses_{};
  vcdiff::AddressCache cache_;
};

Status ReadHeader(DeltaCursor& delta) {
  uint8_t magic[4];
  Status status = delta.Bytes(magic, 4, "the header");
  if (!status.ok()) return status;
  if (std::memcmp(magic, vcdiff::kMagic, 3) != 0)
    return Damaged("it does not start with the VCDIFF magic");
  if (magic[3] != vcdiff::kMagic[3])
    return Status::Unsupported("the delta has VCDIFF version " +
                               std::to_string(magic[3]) + ", not 0");
  uint8_t indicator = 0;
  status = delta.Byte(&indicator, "the header");
  if (!status.ok()) return status;
  if (indicator & vcdiff::kHeaderSecondaryCompression)
    return Status::Unsupported(
        "the delta uses secondary compression, which is not supported "
        "(make it with xdelta3 -S none)");
  if (indicator & vcdiff::kHeaderCodeTable)
    return Status::Unsupported(
        "the delta uses its own code table; only the default one is supported");
  if (indicator & ~vcdiff::kHeaderApplicationData)
    return Status::Unsupported("the delta's header has unknown indicator bits");
  if (indicator & vcdiff::kHeaderApplicationData) {
    uint64_t size = 0;
    status = delta.Integer(&size, "the application header");
    if (!status.ok()) return status;
    std::vector<uint8_t> skipped;
    status = delta.Block(skipped, size, "the application header");
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status DecodeWindow(DeltaCursor& delta, Reader& source,
                    std::vector<uint8_t>& target,
                    std::vector<uint8_t>& sections) {
  uint8_t indicator = 0;
  Status status = delta.Byte(&indicator, "a window header");
  if (!status.ok()) return status;
  if (indicator & ~(vcdiff::kWindowSource | vcdiff::kWindowTarget |
                    vcdiff::kWindowAdler32))
    return Damaged("a window has unknown indicator bits");
  if (indicator & vcdiff::kWindowTarget)
    return Status::Unsupported(
        "the delta copies from earlier parts of the new file, which is not "
        "supported");
  uint64_t segment_size = 0, segment_offset = 0;
  if (indicator & vcdiff::kWindowSource) {
    status = delta.Integer(&segment_size, "a window header");
    if (status.ok()) status = delta.Integer(&segment_offset, "a window header");
    if (!status.ok()) return status;
    if (!RangeWithin(segment_offset, segment_size, source.Size()))
      return Damaged("a window's source segment lies past the end of the old file");
  }
  uint64_t encoding_size = 0, target_size = 0;
  status = delta.Integer(&encoding_size, "a window header");
  if (!status.ok()) return status;
  const uint64_t encoding_start = delta.position();
  if (encoding_size > delta.Left())
    return Damaged("a window runs past the end of the delta");
  status = delta.Integer(&target_size, "a window header");
  if (!status.ok()) return status;
  if (target_size > vcdiff::kMaxTargetWindow)
    return Status::Unsupported("a target window of " +
                               std::to_string(target_size) +
                               " bytes is larger than the 16 MiB supported");
  // A valid window spends at most a few bytes of encoding per target byte.
  if (encoding_size > 3 * target_size + 4096)
    return Damaged("a window's encoding is larger than its target allows");
  uint8_t compressed = 0;
  status = delta.Byte(&compressed, "a window header");
  if (!status.ok()) return status;
  if (compressed != 0)
    return Status::Unsupported(
        "the delta's window sections are compressed, which is not supported "
        "(make it with xdelta3 -S none)");
  uint64_t lengths[3] = {};
  for (uint64_t& length : lengths) {
    status = delta.Integer(&length, "a window header");
    if (!status.ok()) return status;
  }
  uint32_t checksum = 0;
  if (indicator & vcdiff::kWindowAdler32) {
    uint8_t bytes[4];
    status = delta.Bytes(bytes, 4, "a window checksum");
    if (!status.ok()) return status;
    checksum = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
               uint32_t(bytes[2]) << 8 | bytes[3];
  }
  const uint64_t header_size = delta.position() - encoding_start;
  if (header_size > encoding_size ||
      lengths[0] > encoding_size - header_size ||
      lengths[1] > encoding_size - header_size - lengths[0] ||
      lengths[2] != encoding_size - header_size - lengths[0] - lengths[1])
    return Damaged("a window's section lengths do not add up to its size");
  status = delta.Block(sections, encoding_size - header_size, "a window");
  if (!status.ok()) return status;

  target.resize(static_cast<size_t>(target_size));
  const uint8_t* at = sections.data();
  Section data{at, at + lengths[0], "data"};
  Section instructions{data.end, data.end + lengths[1], "instructions"};
  Section addresses{instructions.end, instructions.end + lengths[2], "addresses"};
  WindowDecoder window(source, segment_offset, segment_size, target);
  status = window.Run(data, instructions, addresses);
  if (!status.ok()) return status;
  if ((indicator & vcdiff::kWindowAdler32) &&
      Adler32(target.data(), target.size()) != checksum)
    return Damaged("a window's checksum does not match what it decodes to");
  return Status::Ok();
}

}  // namespace

Status DecodeVcdiff(Reader& delta, Reader& source, Writer& target) {
  DeltaCursor cursor(delta);
  Status status = ReadHeader(cursor);
  if (!status.ok()) return status;
  std::vector<uint8_t> window, sections;
  while (!cursor.AtEnd()) {
    status = DecodeWindow(cursor, source, window, sections);
    if (!status.ok()) return status;
    if (!target.Write(window.data(), window.size()))
      return Status::WriteFailed("the new file could not be written");
  }
  return Status::Ok();
}

}  // namespace deltaeng
