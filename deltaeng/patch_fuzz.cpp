// Feeds arbitrary bytes to the patch file reader and to the VCDIFF decoder,
// both as a whole delta and as the data of every delta entry of a patch
// that reads well. The old file is a fixed pattern.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "deltaeng/patch_reader.h"
#include "deltaeng/vcdiff_decoder.h"

namespace {

// Keeps what it is given up to a bound, as a target file would.
class BoundedWriter : public deltaeng::Writer {
 public:
  bool Write(const void*, size_t size) override {
    written_ += size;
    return written_ <= (64u << 20);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  deltaeng::MemoryReader input(data, size);
  deltaeng::MemoryReader old_file(OldFile());
  BoundedWriter target;
  deltaeng::DecodeVcdiff(input, old_file, target);

  deltaeng::PatchTable table;
  if (deltaeng::ReadPatchTable(input, &table).ok()) {
    for (const deltaeng::PatchEntry& e : table.entries) {
      if (e.operation != deltaeng::Operation::kDelta) continue;
      deltaeng::SliceReader delta(input, e.data_offset, e.data_size);
      BoundedWriter out;
      deltaeng::DecodeVcdiff(delta, old_file, out);
    }
  }
  return 0;
}
