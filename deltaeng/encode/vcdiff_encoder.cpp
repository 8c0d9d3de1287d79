#include "deltaeng/encode/vcdiff_encoder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "deltaeng/encode/vcdiff_window_writer.h"
#include "deltaeng/methods/vcdiff/vcdiff_format.h"

namespace deltaeng {
namespace {

// A match starts with this many equal bytes, the key of the hash indexes.
constexpr size_t kKey = 8;

uint64_t Load(const uint8_t* p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

uint32_t Slot(uint64_t key, int bits) {
  return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

int BitsFor(size_t entries) {
  int bits = 10;
  while (bits < 24 && (size_t(1) << bits) < entries) ++bits;
  return bits;
}

// Number of equal bytes of |a| and |b|, at most |limit|.
size_t ForwardLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    const uint64_t diff = Load(a + n) ^ Load(b + n);
    if (diff != 0) return n + (__builtin_ctzll(diff) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Positions of the source, sampled every |step| bytes, by their key. On
// big sources the step grows so that the index stays within 64 MiB; a
// match then needs kKey + step - 1 equal bytes to be found for sure.
class SourceIndex {
 public:
  SourceIndex(const uint8_t* data, size_t size) {
    if (size < kKey) return;
    const size_t positions = size - kKey + 1;
    step_ = std::max<size_t>(1, positions >> 23);
    bits_ = BitsFor(positions / step_ * 2);
    table_.assign(size_t(1) << bits_, 0);
    for (size_t at = 0; at < positions; at += step_)
      table_[Slot(Load(data + at), bits_)] = static_cast<uint32_t>(at + 1);
  }
  // A position whose key may equal |key|, or -1.
  int64_t Find(uint64_t key) const {
    if (table_.empty()) return -1;
    return int64_t(table_[Slot(key, bits_)]) - 1;
  }

 private:
  size_t step_ = 1;
  int bits_ = 0;
  std::vector<uint32_t> table_;
};

struct Step {
  bool copy;
  bool from_target;
  size_t size;
  uint64_t from;  // copy: source position, or target window position
  size_t at;      // add: target window position of the bytes
};

class Encoder {
 public:
  Encoder(const uint8_t* source, size_t source_size)
      : source_(source), source_size_(source_size), index_(source, source_size),
        target_table_(size_t(1) << kTargetBits) {}

  void EncodeWindow(const uint8_t* window, size_t size, uint64_t window_start,
                    std::string& out) {
    FindSteps(window, size, window_start);
    uint64_t first = UINT64_MAX, last = 0;
    for (const Step& s : steps_) {
      if (s.copy && !s.from_target) {
        first = std::min<uint64_t>(first, s.from);
        last = std::max<uint64_t>(last, s.from + s.size);
      }
    }
    const uint64_t segment_size = first == UINT64_MAX ? 0 : last - first;
    writer_.Begin(segment_size > 0 ? first : 0, segment_size);
    for (const Step& s : steps_) {
      if (!s.copy)
        writer_.Add(window + s.at, s.size);
      else if (s.from_target)
        writer_.Copy(segment_size + s.from, s.size);
      else
        writer_.Copy(s.from - first, s.size);
    }
    writer_.Finish(out);
  }

 private:
  static constexpr int kTargetBits = 20;

  struct Match {
    size_t back = 0, forward = 0;
    uint64_t from = 0;
    bool from_target = false;
    size_t length() const { return back + forward; }
  };

  void Consider(Match& best, const uint8_t* window, size_t p, size_t size,
                size_t add_start, const uint8_t* from_base, uint64_t from,
                size_t from_limit, bool from_target) {
    const size_t forward =
        ForwardLength(window + p, from_base + from,
                      std::min(size - p, from_limit - static_cast<size_t>(from)));
    if (forward < kKey) return;
    size_t back = 0;
    while (back < p - add_start && back < from &&
           window[p - back - 1] == from_base[from - back - 1])
      ++back;
    if (back + forward > best.length()) best = {back, forward, from, from_target};
  }

  void FindSteps(const uint8_t* window, size_t size, uint64_t window_start) {
    steps_.clear();
    std::fill(target_table_.begin(), target_table_.end(), 0);
    size_t p = 0, add_start = 0;
    while (p + kKey <= size) {
      const uint64_t key = Load(window + p);
      Match best;
      // The source position that continues the last source copy, which
      // finds the rest of a block after a changed byte at once.
      const int64_t diagonal = int64_t(window_start + p) + diagonal_;
      if (have_diagonal_ && diagonal >= 0 &&
          uint64_t(diagonal) + kKey <= source_size_)
        Consider(best, window, p, size, add_start, source_, uint64_t(diagonal),
                 source_size_, false);
      const int64_t candidate = index_.Find(key);
      if (candidate >= 0 && !(have_diagonal_ && candidate == diagonal))
        Consider(best, window, p, size, add_start, source_, uint64_t(candidate),
                 source_size_, false);
      uint32_t& slot = target_table_[Slot(key, kTargetBits)];
      if (slot != 0)
        Consider(best, window, p, size, add_start, window, slot - 1, size, true);
      slot = static_cast<uint32_t>(p + 1);
      if (best.length() == 0) {
        ++p;
        continue;
      }
      const size_t start = p - best.back;
      if (start > add_start)
        steps_.push_back({false, false, start - add_start, 0, add_start});
      steps_.push_back({true, best.from_target, best.length(),
                        best.from - best.back, 0});
      if (!best.from_target) {
        diagonal_ = int64_t(best.from) - int64_t(window_start + p);
        have_diagonal_ = true;
      }
      p += best.forward;
      add_start = p;
    }
    if (size > add_start)
      steps_.push_back({false, false, size - add_start, 0, add_start});
  }

  const uint8_t* source_;
  size_t source_size_;
  SourceIndex index_;
  std::vector<uint32_t> target_table_;
  std::vector<Step> steps_;
  int64_t diagonal_ = 0;
  bool have_diagonal_ = false;
  vcdiff::WindowWriter writer_;
};

}  // namespace

bool EncodeVcdiff(const uint8_t* source, size_t source_size,
                  const uint8_t* target, size_t target_size, Writer& out,
                  const EncodeProgress& progress) {
  std::string bytes(reinterpret_cast<const char*>(vcdiff::kMagic), 4);
  bytes.push_back(0);  // header indicator: nothing optional
  Encoder encoder(source, source_size);
  size_t done = 0;
  do {
    const size_t size =
        std::min<size_t>(target_size - done, vcdiff::kEncoderTargetWindow);
    encoder.EncodeWindow(target + done, size, done, bytes);
    if (!out.Write(bytes.data(), bytes.size())) return false;
    bytes.clear();
    done += size;
    if (progress) progress(done);
  } while (done < target_size);
  return true;
}

}  // namespace deltaeng
