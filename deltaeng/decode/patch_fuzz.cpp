// Feeds arbitrary bytes to the patch file reader and to the delta decoders:
// as a whole VCDIFF delta, as a whole compact delta (of method 1, and of
// method 3 over block streams), and as the data of
// every delta and add entry of a patch that reads well, decoded by the
// entry's method and transform. The old file is a fixed pattern.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "deltaeng/decode/entry_data.h"
#include "deltaeng/format/patch_reader.h"
#include "deltaeng/methods/compact/compact_decoder.h"
#include "deltaeng/methods/compact/compact_format.h"
#include "deltaeng/methods/vcdiff/vcdiff_decoder.h"

namespace {

constexpr size_t kMaxTarget = 64u << 20;

// Keeps what it is given up to a bound, as a target file would.
class BoundedWriter : public deltaeng::Writer {
 public:
  bool Write(const void*, size_t size) override {
    written_ += size;
    return written_ <= kMaxTarget;
  }

 private:
  size_t written_ = 0;
};

const std::vector<uint8_t>& OldFile() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(4096);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
    return b;
  }();
  return bytes;
}

// The input as a compact delta, for the new size that its header gives.
void DecodeAsCompact(deltaeng::Reader& input, deltaeng::Reader& old_file,
                     deltaeng::Method method) {
  uint8_t bytes[deltaeng::compact::kHeaderSize];
  if (!input.ReadAt(0, bytes, sizeof bytes)) return;
  const deltaeng::compact::Header header = deltaeng::compact::DecodeHeader(bytes);
  const uint64_t difference = header.unpacked[deltaeng::compact::kDifference];
  const uint64_t extra = header.unpacked[deltaeng::compact::kExtra];
  if (difference > kMaxTarget || extra > kMaxTarget - difference) return;
  BoundedWriter target;
  deltaeng::DecodeCompact(input, old_file, difference + extra, target, method);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  deltaeng::MemoryReader input(data, size);
  deltaeng::MemoryReader old_file(OldFile());
  BoundedWriter target;
  deltaeng::DecodeVcdiff(input, old_file, target);
  DecodeAsCompact(input, old_file, deltaeng::Method::kCompact);
  DecodeAsCompact(input, old_file, deltaeng::Method::kBlocks);

  deltaeng::PatchTable table;
  if (deltaeng::ReadPatchTable(input, &table).ok()) {
    for (const deltaeng::PatchEntry& e : table.entries) {
      if (e.operation == deltaeng::Operation::kDelete || e.new_size > kMaxTarget) continue;
      deltaeng::SliceReader entry_data(input, e.data_offset, e.data_size);
      BoundedWriter out;
      deltaeng::DecodeEntryData(e, entry_data, old_file, out);
    }
  }
  return 0;
}
