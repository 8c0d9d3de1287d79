#include "deltaeng/encode/vcdiff_window_writer.h"

#include <unordered_map>

namespace deltaeng {
namespace vcdiff {
namespace {

uint32_t Key(const Instruction& i) {
  return uint32_t(i.type) << 16 | uint32_t(i.size) << 8 | i.mode;
}

// The codes of the default table, by what they encode.
struct CodeIndex {
  std::unordered_map<uint32_t, uint8_t> single;
  std::unordered_map<uint64_t, uint8_t> pair;

  CodeIndex() {
    const auto& table = DefaultCodeTable();
    for (int code = 0; code < 256; ++code) {
      const CodeEntry& e = table[code];
      if (e.second.type == kNoop)
        single.emplace(Key(e.first), uint8_t(code));
      else
        pair.emplace(uint64_t(Key(e.first)) << 32 | Key(e.second), uint8_t(code));
    }
  }
};

const CodeIndex& Codes() {
  static const CodeIndex index;
  return index;
}

}  // namespace

void WindowWriter::Begin(uint64_t segment_offset, uint64_t segment_size) {
  segment_offset_ = segment_offset;
  segment_size_ = segment_size;
  target_size_ = 0;
  data_.clear();
  instructions_.clear();
  addresses_.clear();
  cache_.Reset();
  pending_ = false;
}

void WindowWriter::Add(const uint8_t* bytes, size_t size) {
  data_.append(reinterpret_cast<const char*>(bytes), size);
  Emit(kAdd, size, 0);
  target_size_ += size;
}

void WindowWriter::Copy(uint64_t address, size_t size) {
  std::string encoded;
  const int mode = ChooseMode(address, encoded);
  addresses_ += encoded;
  cache_.Update(address);
  Emit(kCopy, size, mode);
  target_size_ += size;
}

int WindowWriter::ChooseMode(uint64_t address, std::string& encoded) {
  const size_t same = address % (kSameSlots * 256);
  if (cache_.Same(same) == address) {
    encoded.push_back(static_cast<char>(same % 256));
    return kFirstSameMode + static_cast<int>(same / 256);
  }
  const uint64_t here = segment_size_ + target_size_;
  int best_mode = kModeSelf;
  uint64_t best_value = address;
  auto consider = [&](int mode, uint64_t value) {
    if (IntegerLength(value) < IntegerLength(best_value)) {
      best_mode = mode;
      best_value = value;
    }
  };
  consider(kModeHere, here - address);
  for (int slot = 0; slot < kNearSlots; ++slot) {
    if (address >= cache_.Near(slot))
      consider(kFirstNearMode + slot, address - cache_.Near(slot));
  }
  AppendInteger(encoded, best_value);
  return best_mode;
}

void WindowWriter::Emit(InstructionType type, size_t size, int mode) {
  const Instruction current{type, size < 256 ? uint8_t(size) : uint8_t(0),
                            uint8_t(mode)};
  const CodeIndex& codes = Codes();
  if (pending_ && size < 256) {
    auto pair = codes.pair.find(uint64_t(Key(pending_instruction_)) << 32 |
                                Key(current));
    if (pair != codes.pair.end()) {
      instructions_.back() = static_cast<char>(pair->second);
      pending_ = false;
      return;
    }
  }
  auto code = size < 256 ? codes.single.find(Key(current)) : codes.single.end();
  if (code != codes.single.end()) {
    instructions_.push_back(static_cast<char>(code->second));
    pending_ = true;
    pending_instruction_ = current;
    return;
  }
  instructions_.push_back(static_cast<char>(
      codes.single.at(Key({type, 0, uint8_t(mode)}))));
  AppendInteger(instructions_, size);
  pending_ = false;
}

void WindowWriter::Finish(std::string& out) {
  out.push_back(static_cast<char>(segment_size_ > 0 ? kWindowSource : 0));
  if (segment_size_ > 0) {
    AppendInteger(out, segment_size_);
    AppendInteger(out, segment_offset_);
  }
  std::string header;
  AppendInteger(header, target_size_);
  header.push_back(0);  // no compressed sections
  AppendInteger(header, data_.size());
  AppendInteger(header, instructions_.size());
  AppendInteger(header, addresses_.size());
  AppendInteger(out, header.size() + data_.size() + instructions_.size() +
                         addresses_.size());
  out += header;
  out += data_;
  out += instructions_;
  out += addresses_;
}

}  // namespace vcdiff
}  // namespace deltaeng
