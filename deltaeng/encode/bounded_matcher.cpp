#include "deltaeng/encode/bounded_matcher.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "deltaeng/codec/lzma/block_stream.h"
#include "deltaeng/methods/compact/compact_format.h"

namespace deltaeng {
namespace {

constexpr int64_t kWindow = 32;
constexpr int64_t kChunk = 16 << 20;
constexpr int64_t kBetterBy = 8;
constexpr uint32_t kMinSampling = 8;
constexpr size_t kPage = 64 * 1024;
constexpr size_t kPages = 256;  // a cache of 16 MiB of the old file per chunk
constexpr uint64_t kIndexPiece = 4 << 20;
constexpr size_t kMostChunksAtOnce = 8;
// Positions are kept in 40 bits, beside 24 bits of the hash.
constexpr uint64_t kLargestOld = uint64_t(1) << 40;

uint64_t Rotate(uint64_t v, int by) {
  by &= 63;
  return by == 0 ? v : (v << by) | (v >> (64 - by));
}

// A cyclic polynomial hash of a window: each byte a fixed random word,
// rotated by its distance from the window's end.
struct RollingHash {
  uint64_t table[256];
  RollingHash() {
    uint64_t x = 0x243F6A8885A308D3ull;
    for (uint64_t& t : table) {
      x += 0x9E3779B97F4A7C15ull;
      uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      t = z ^ (z >> 31);
    }
  }
  uint64_t Of(const uint8_t* p) const {
    uint64_t h = 0;
    for (int64_t i = 0; i < kWindow; ++i) h = Rotate(h, 1) ^ table[p[i]];
    return h;
  }
  uint64_t Roll(uint64_t h, uint8_t out, uint8_t in) const {
    return Rotate(h, 1) ^ Rotate(table[out], kWindow) ^ table[in];
  }
};

const RollingHash& Hash() {
  static const RollingHash hash;
  return hash;
}

int Log2(uint32_t power) {
  int n = 0;
  while ((uint32_t(1) << n) < power) ++n;
  return n;
}

bool IsAnchor(uint64_t h, int sampling_bits) {
  return sampling_bits == 0 || (h * 0x9E3779B97F4A7C15ull) >> (64 - sampling_bits) == 0;
}

// For each anchor hash, the first place of the old file that has it.
class AnchorIndex {
 public:
  AnchorIndex(uint64_t slots) : count_(slots), slots_(new std::atomic<uint64_t>[slots]) {
    for (uint64_t i = 0; i < count_; ++i) slots_[i].store(0, std::memory_order_relaxed);
  }

  // Keeps the smaller place of two with the same hash, whatever their order.
  void Insert(uint64_t h, uint64_t at) {
    const uint64_t mine = Tag(h) << 40 | (at + 1);
    for (uint64_t i = Home(h);; i = i + 1 == count_ ? 0 : i + 1) {
      uint64_t seen = slots_[i].load(std::memory_order_relaxed);
      while (true) {
        if (seen == 0) {
          if (slots_[i].compare_exchange_weak(seen, mine)) return;
          continue;
        }
        if (seen >> 40 != Tag(h) || (seen & (kLargestOld - 1)) <= at + 1) break;
        if (slots_[i].compare_exchange_weak(seen, mine)) return;
      }
      if (seen >> 40 == Tag(h)) return;
    }
  }

  // The place of |h|, or -1.
  int64_t Find(uint64_t h) const {
    for (uint64_t i = Home(h);; i = i + 1 == count_ ? 0 : i + 1) {
      const uint64_t seen = slots_[i].load(std::memory_order_relaxed);
      if (seen == 0) return -1;
      if (seen >> 40 == Tag(h)) return int64_t(seen & (kLargestOld - 1)) - 1;
    }
  }

 private:
  static uint64_t Tag(uint64_t h) { return h >> 40; }
  uint64_t Home(uint64_t h) const {
    const uint64_t mixed = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull;
    return ((mixed >> 32) * (count_ & 0xFFFFFFFF)) >> 32;
  }

  const uint64_t count_;
  std::unique_ptr<std::atomic<uint64_t>[]> slots_;
};

uint64_t IndexSlots(uint64_t old_size, uint32_t sampling) {
  return old_size / sampling * 4 / 3 + 1024;
}

// The old file's bytes through a small cache of pages.
class OldCache {
 public:
  explicit OldCache(Reader& old)
      : old_(old), size_(int64_t(old.Size())), data_(kPages * kPage), pages_(kPages, -1) {}

  // The bytes from |at| (below the size) to the end of its page.
  const uint8_t* Span(int64_t at, int64_t* n) {
    const int64_t page = at / int64_t(kPage);
    const size_t slot = size_t(page % int64_t(kPages));
    uint8_t* bytes = data_.data() + slot * kPage;
    const int64_t length = std::min<int64_t>(kPage, size_ - page * int64_t(kPage));
    if (pages_[slot] != page) {
      if (!old_.ReadAt(uint64_t(page) * kPage, bytes, size_t(length))) {
        failed = true;
        std::memset(bytes, 0, size_t(length));
      }
      pages_[slot] = page;
    }
    *n = length - at % int64_t(kPage);
    return bytes + at % int64_t(kPage);
  }
  uint8_t At(int64_t at) {
    int64_t n = 0;
    return *Span(at, &n);
  }
  int64_t size() const { return size_; }

  bool failed = false;

 private:
  Reader& old_;
  const int64_t size_;
  std::vector<uint8_t> data_;
  std::vector<int64_t> pages_;
};

// The streams of one chunk of the new file. Its steps start at |start_old|
// in the old file; the last one, kept apart, ends at |end_old| and gets its
// seek to where the next chunk starts.
struct ChunkStreams {
  CompactStreams streams;
  compact::Step last;
  int64_t start_old = 0, end_old = 0;
  bool ok = true;
};

class ChunkMatcher {
 public:
  ChunkMatcher(OldCache& old, const AnchorIndex& index, int sampling_bits,
               const uint8_t* chunk, int64_t start, int64_t end, ChunkStreams* out)
      : old_(old), index_(index), bits_(sampling_bits), new_(chunk - start), start_(start),
        end_(end), out_(*out) {}

  void Run() {
    const RollingHash& hash = Hash();
    const int64_t old_size = old_.size();
    int64_t last_scan = start_, last_match = std::min(start_, old_size);
    out_.start_old = last_match;
    int64_t q = start_, done = start_;
    uint64_t h = 0;
    bool rolling = false;
    while (true) {
      if (!rolling) {
        if (q + kWindow > end_) break;
        h = hash.Of(new_ + q);
        rolling = true;
      }
      if (IsAnchor(h, bits_)) {
        const int64_t p = index_.Find(h);
        if (p >= 0 && p - q != last_match - last_scan && p + kWindow <= old_size &&
            Forward(p, q, kWindow) == kWindow) {
          const int64_t forward =
              kWindow + Forward(p + kWindow, q + kWindow,
                                std::min(end_ - q - kWindow, old_size - p - kWindow));
          const int64_t back = Backward(p, q, std::min(q - done, p));
          const int64_t s = q - back, m = p - back, length = back + forward;
          if (Better(s, length, last_match - last_scan)) {
            Emit(last_scan, last_match, s, m, false);
            last_scan = s - back_;
            last_match = m - back_;
          }
          done = q = s + length;
          rolling = false;
          continue;
        }
      }
      if (q + kWindow >= end_) break;
      h = hash.Roll(h, new_[q], new_[q + kWindow]);
      ++q;
    }
    Emit(last_scan, last_match, end_, 0, true);
    out_.ok = !old_.failed;
  }

 private:
  // Equal bytes of the old file from |o| and the new one from |n| on, at
  // most |limit|.
  int64_t Forward(int64_t o, int64_t n, int64_t limit) {
    int64_t same = 0;
    while (same < limit) {
      int64_t span = 0;
      const uint8_t* a = old_.Span(o + same, &span);
      const uint8_t* b = new_ + n + same;
      span = std::min(span, limit - same);
      int64_t k = 0;
      for (uint64_t x = 0, y = 0; k + 8 <= span; k += 8) {
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if (x != y) break;
      }
      while (k < span && a[k] == b[k]) ++k;
      same += k;
      if (k < span) break;
    }
    return same;
  }

  // Equal bytes just before |o| and |n|, at most |limit|.
  int64_t Backward(int64_t o, int64_t n, int64_t limit) {
    int64_t same = 0;
    while (same < limit && old_.At(o - same - 1) == new_[n - same - 1]) ++same;
    return same;
  }

  // Whether the new bytes from |s| on, |length| of them, differ from the
  // old file at the offset |align| in more than kBetterBy places.
  bool Better(int64_t s, int64_t length, int64_t align) {
    int64_t differ = 0;
    for (int64_t i = s; i < s + length; ++i) {
      const int64_t o = i + align;
      if ((o < 0 || o >= old_.size() || old_.At(o) != new_[i]) && ++differ > kBetterBy)
        return true;
    }
    return false;
  }

  // Ends the step from (last_scan, last_match) at the match (scan, match),
  // as the suffix-array matcher does: the old alignment grown forward, new
  // bytes, and the next match grown backward (its length left in back_).
  void Emit(int64_t last_scan, int64_t last_match, int64_t scan, int64_t match, bool last) {
    const int64_t old_size = old_.size();
    int64_t forward = 0;
    for (int64_t i = 0, agree = 0, best = 0;
         last_scan + i < scan && last_match + i < old_size;) {
      if (old_.At(last_match + i) == new_[last_scan + i]) ++agree;
      ++i;
      if (agree * 2 - i > best * 2 - forward) {
        best = agree;
        forward = i;
      }
    }
    back_ = 0;
    if (!last) {
      for (int64_t i = 1, agree = 0, best = 0; scan >= last_scan + i && match >= i; ++i) {
        if (old_.At(match - i) == new_[scan - i]) ++agree;
        if (agree * 2 - i > best * 2 - back_) {
          best = agree;
          back_ = i;
        }
      }
    }
    if (last_scan + forward > scan - back_) {
      const int64_t overlap = last_scan + forward - (scan - back_);
      int64_t score = 0, best = 0, keep = 0;
      for (int64_t i = 0; i < overlap; ++i) {
        if (new_[last_scan + forward - overlap + i] ==
            old_.At(last_match + forward - overlap + i))
          ++score;
        if (new_[scan - back_ + i] == old_.At(match - back_ + i)) --score;
        if (score > best) {
          best = score;
          keep = i + 1;
        }
      }
      forward += keep - overlap;
      back_ -= keep;
    }
    CompactStreams& streams = out_.streams;
    for (int64_t i = 0; i < forward; ++i)
      streams.difference.push_back(uint8_t(new_[last_scan + i] - old_.At(last_match + i)));
    streams.extra.insert(streams.extra.end(), new_ + last_scan + forward, new_ + scan - back_);
    compact::Step step;
    step.copy = uint64_t(forward);
    step.extra = uint64_t(scan - back_ - (last_scan + forward));
    if (last) {
      out_.last = step;
      out_.end_old = last_match + forward;
      return;
    }
    step.seek = (match - back_) - (last_match + forward);
    compact::PutStep(step, &streams.control);
  }

  OldCache& old_;
  const AnchorIndex& index_;
  const int bits_;
  const uint8_t* new_;  // indexed by positions in the whole new file
  const int64_t start_, end_;
  ChunkStreams& out_;
  int64_t back_ = 0;
};

bool BuildIndex(const OpenReader& open_old, uint64_t old_size, int bits,
                const ParallelFor& parallel, AnchorIndex* index) {
  const RollingHash& hash = Hash();
  const size_t pieces = size_t((old_size + kIndexPiece - 1) / kIndexPiece);
  std::atomic<bool> ok{true};
  parallel(pieces, [&](size_t i) {
    const uint64_t start = i * kIndexPiece;
    const uint64_t end = std::min(old_size, start + kIndexPiece + kWindow - 1);
    if (end - start < uint64_t(kWindow) || !ok) return;
    std::unique_ptr<Reader> old = open_old();
    std::vector<uint8_t> bytes(size_t(end - start));
    if (!old || !old->ReadAt(start, bytes.data(), bytes.size())) {
      ok = false;
      return;
    }
    uint64_t h = hash.Of(bytes.data());
    for (size_t at = 0;; ++at) {
      if (IsAnchor(h, bits)) index->Insert(h, start + at);
      if (at + kWindow >= bytes.size()) break;
      h = hash.Roll(h, bytes[at], bytes[at + kWindow]);
    }
  });
  return ok;
}

}  // namespace

size_t BoundedBatch(uint64_t memory) {
  return size_t(std::clamp<uint64_t>(memory / (8 * uint64_t(kChunk)), 1, kMostChunksAtOnce));
}

uint64_t BoundedWorkingMemory(uint64_t memory) {
  // Each chunk: its new bytes, its streams and its cache of the old file;
  // the three block stream writers, each a batch pending and packed.
  return BoundedBatch(memory) *
         (3 * uint64_t(kChunk) + kPages * kPage + 3 * 2 * blocks::kMaxBlock);
}

uint32_t BoundedSampling(uint64_t old_size, uint64_t memory) {
  const uint64_t working = BoundedWorkingMemory(memory);
  const uint64_t room = memory > working ? memory - working : 0;
  uint32_t sampling = kMinSampling;
  while (sampling < (1u << 20) &&
         (IndexSlots(old_size, sampling) * 8 > room || IndexSlots(old_size, sampling) >> 32 != 0))
    sampling *= 2;
  return sampling;
}

bool MatchBounded(const OpenReader& open_old, const OpenReader& open_new,
                  const BoundedMatch& options, CompactSink& sink) {
  std::unique_ptr<Reader> old_file = open_old(), new_file = open_new();
  if (!old_file || !new_file || old_file->Size() >= kLargestOld) return false;
  const uint64_t old_size = old_file->Size(), new_size = new_file->Size();
  const uint32_t sampling = BoundedSampling(old_size, options.memory);
  const int bits = Log2(sampling);
  AnchorIndex index(IndexSlots(old_size, sampling));
  if (!BuildIndex(open_old, old_size, bits, options.parallel, &index)) return false;

  const uint64_t chunks = (new_size + kChunk - 1) / kChunk;
  const size_t at_once = BoundedBatch(options.memory);
  bool have_last = false;
  compact::Step last;
  int64_t last_end = 0;
  for (uint64_t first = 0; first < chunks; first += at_once) {
    const size_t count = size_t(std::min<uint64_t>(at_once, chunks - first));
    std::vector<ChunkStreams> round(count);
    options.parallel(count, [&](size_t i) {
      ChunkStreams& out = round[i];
      const int64_t start = int64_t(first + i) * kChunk;
      const int64_t end = std::min<int64_t>(int64_t(new_size), start + kChunk);
      std::unique_ptr<Reader> old_reader = open_old(), new_reader = open_new();
      std::vector<uint8_t> bytes(size_t(end - start));
      if (!old_reader || !new_reader ||
          !new_reader->ReadAt(uint64_t(start), bytes.data(), bytes.size())) {
        out.ok = false;
        return;
      }
      OldCache cache(*old_reader);
      ChunkMatcher(cache, index, bits, bytes.data(), start, end, &out).Run();
    });
    for (ChunkStreams& c : round) {
      if (!c.ok) return false;
      std::vector<uint8_t> joint;
      if (have_last) {
        last.seek = c.start_old - last_end;
        compact::PutStep(last, &joint);
      }
      joint.insert(joint.end(), c.streams.control.begin(), c.streams.control.end());
      if (!sink.Append(compact::kControl, joint.data(), joint.size()) ||
          !sink.Append(compact::kDifference, c.streams.difference.data(),
                       c.streams.difference.size()) ||
          !sink.Append(compact::kExtra, c.streams.extra.data(), c.streams.extra.size()))
        return false;
      last = c.last;
      last_end = c.end_old;
      have_last = true;
    }
    if (options.progress) options.progress(std::min<uint64_t>(new_size, (first + count) * kChunk));
  }
  if (have_last) {
    std::vector<uint8_t> joint;
    compact::PutStep(last, &joint);
    if (!sink.Append(compact::kControl, joint.data(), joint.size())) return false;
  }
  return true;
}

}  // namespace deltaeng
