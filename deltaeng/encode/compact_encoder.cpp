#include "deltaeng/encode/compact_encoder.h"

#include <algorithm>
#include <cstring>

#include "deltaeng/codec/lzma/block_stream.h"
#include "deltaeng/encode/lzma_writer.h"
#include "deltaeng/encode/suffix_array.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/methods/compact/compact_format.h"

namespace deltaeng {
namespace {

// A match this many bytes longer than what the current alignment already
// gives starts a new step.
constexpr int64_t kBetterBy = 8;
constexpr int64_t kProgressEvery = 1 << 20;

class Matcher {
 public:
  Matcher(const uint8_t* old_file, int64_t old_size, const uint8_t* new_file,
          int64_t new_size)
      : old_(old_file), old_size_(old_size), new_(new_file), new_size_(new_size),
        sa_(BuildSuffixArray(old_file, static_cast<size_t>(old_size))) {}

  void Run(const CompactProgress& progress) {
    int64_t scan = 0, length = 0, match = 0;
    int64_t last_scan = 0, last_match = 0, last_offset = 0;
    int64_t reported = 0;
    while (scan < new_size_) {
      int64_t old_score = 0;
      scan += length;
      // Looks for a match clearly better than the old alignment continued.
      for (int64_t scored = scan; scan < new_size_; ++scan) {
        length = Longest(scan, &match);
        for (; scored < scan + length; ++scored)
          if (AgreesAt(scored, last_offset)) ++old_score;
        if ((length == old_score && length != 0) || length > old_score + kBetterBy) break;
        if (AgreesAt(scan, last_offset)) --old_score;
      }
      if (length == old_score && scan != new_size_) continue;
      Emit(last_scan, last_match, scan, match);
      last_scan = scan - back_;
      last_match = match - back_;
      last_offset = match - scan;
      if (progress && scan - reported >= kProgressEvery) {
        progress(static_cast<uint64_t>(scan));
        reported = scan;
      }
    }
  }

  CompactStreams streams;

 private:
  bool AgreesAt(int64_t at, int64_t offset) const {
    return at + offset >= 0 && at + offset < old_size_ && old_[at + offset] == new_[at];
  }

  // The bytes the old file from |old_at| and the new one from |new_at| have
  // in common, the first |known| of them known to be equal.
  int64_t CommonLength(int64_t old_at, int64_t new_at, int64_t known) const {
    int64_t n = known;
    const int64_t limit = std::min(old_size_ - old_at, new_size_ - new_at);
    // Eight bytes at a time up to the word that differs.
    for (uint64_t a = 0, b = 0; n + 8 <= limit; n += 8) {
      std::memcpy(&a, old_ + old_at + n, 8);
      std::memcpy(&b, new_ + new_at + n, 8);
      if (a != b) break;
    }
    while (n < limit && old_[old_at + n] == new_[new_at + n]) ++n;
    return n;
  }

  // The longest prefix of the new file from |at| found in the old file, by
  // a binary search over the suffix array. Every suffix between the two
  // bounds shares with the prefix at least as many bytes as the bound that
  // shares fewer, so each comparison starts after them.
  int64_t Longest(int64_t at, int64_t* where) const {
    if (old_size_ == 0) {
      *where = 0;
      return 0;
    }
    int64_t low = 0, high = old_size_ - 1;
    int64_t low_common = CommonLength(sa_[low], at, 0);
    int64_t high_common = CommonLength(sa_[high], at, 0);
    while (high - low > 1) {
      const int64_t middle = low + (high - low) / 2;
      const int64_t suffix = sa_[middle];
      const int64_t common = CommonLength(suffix, at, std::min(low_common, high_common));
      if (common < std::min(old_size_ - suffix, new_size_ - at) &&
          old_[suffix + common] < new_[at + common]) {
        low = middle;
        low_common = common;
      } else {
        high = middle;
        high_common = common;
      }
    }
    *where = low_common >= high_common ? sa_[low] : sa_[high];
    return std::max(low_common, high_common);
  }

  // Ends the step from (last_scan, last_match) at the match (scan, match):
  // the old alignment grown forward, new bytes, and the next match grown
  // backward (its length left in back_).
  void Emit(int64_t last_scan, int64_t last_match, int64_t scan, int64_t match) {
    int64_t forward = 0;
    for (int64_t i = 0, agree = 0, best = 0;
         last_scan + i < scan && last_match + i < old_size_;) {
      if (old_[last_match + i] == new_[last_scan + i]) ++agree;
      ++i;
      if (agree * 2 - i > best * 2 - forward) {
        best = agree;
        forward = i;
      }
    }
    back_ = 0;
    if (scan < new_size_) {
      for (int64_t i = 1, agree = 0, best = 0; scan >= last_scan + i && match >= i; ++i) {
        if (old_[match - i] == new_[scan - i]) ++agree;
        if (agree * 2 - i > best * 2 - back_) {
          best = agree;
          back_ = i;
        }
      }
    }
    if (last_scan + forward > scan - back_) {
      // The two overlap: the split that keeps the most agreeing bytes.
      const int64_t overlap = last_scan + forward - (scan - back_);
      int64_t score = 0, best = 0, keep = 0;
      for (int64_t i = 0; i < overlap; ++i) {
        if (new_[last_scan + forward - overlap + i] == old_[last_match + forward - overlap + i])
          ++score;
        if (new_[scan - back_ + i] == old_[match - back_ + i]) --score;
        if (score > best) {
          best = score;
          keep = i + 1;
        }
      }
      forward += keep - overlap;
      back_ -= keep;
    }
    for (int64_t i = 0; i < forward; ++i)
      streams.difference.push_back(uint8_t(new_[last_scan + i] - old_[last_match + i]));
    streams.extra.insert(streams.extra.end(), new_ + last_scan + forward, new_ + scan - back_);
    compact::Step step;
    step.copy = static_cast<uint64_t>(forward);
    step.extra = static_cast<uint64_t>(scan - back_ - (last_scan + forward));
    step.seek = scan < new_size_ ? (match - back_) - (last_match + forward) : 0;
    compact::PutStep(step, &streams.control);
  }

  const uint8_t* old_;
  const int64_t old_size_;
  const uint8_t* new_;
  const int64_t new_size_;
  const std::vector<int32_t> sa_;
  int64_t back_ = 0;
};

// The extra stream holds bytes of the new file; the other two, integers of
// varying length and bytes at the places that changed.
constexpr LzmaModel kStreamModels[compact::kStreams] = {
    kLzmaModelUnaligned, kLzmaModelUnaligned, kLzmaModelGeneral};

const std::vector<uint8_t>& Stream(const CompactStreams& streams, int i) {
  return i == compact::kControl      ? streams.control
         : i == compact::kDifference ? streams.difference
                                     : streams.extra;
}

}  // namespace

CompactStreams MatchCompact(const uint8_t* old_file, size_t old_size, const uint8_t* new_file,
                            size_t new_size, const CompactProgress& progress) {
  Matcher matcher(old_file, static_cast<int64_t>(old_size), new_file,
                  static_cast<int64_t>(new_size));
  matcher.Run(progress);
  return std::move(matcher.streams);
}

uint64_t EstimateCompact(const CompactStreams& streams) {
  uint64_t size = compact::kHeaderSize;
  std::vector<uint8_t> packed;
  for (int i = 0; i < compact::kStreams; ++i) {
    const std::vector<uint8_t>& bytes = Stream(streams, i);
    if (!PackLzma(bytes.data(), bytes.size(), kMaxCompactDictionary, &packed, kStreamModels[i],
                  LzmaEffort::kQuick))
      return 0;
    size += packed.size();
  }
  return size;
}

LzmaModel CompactStreamModel(int stream) {
  return kStreamModels[stream];
}

bool PackCompact(const CompactStreams& streams, std::vector<uint8_t>* out, Method* method,
                 const ParallelFor& parallel) {
  bool single = true;
  for (int i = 0; i < compact::kStreams; ++i)
    single = single && Stream(streams, i).size() <= blocks::kMaxBlock;
  std::vector<uint8_t> packed[compact::kStreams];
  for (int i = 0; i < compact::kStreams; ++i) {
    const std::vector<uint8_t>& bytes = Stream(streams, i);
    if (single ? !PackLzma(bytes.data(), bytes.size(), kMaxCompactDictionary, &packed[i],
                           kStreamModels[i])
               : !PackBlocks(bytes.data(), bytes.size(), kStreamModels[i], &packed[i], parallel))
      return false;
  }
  if (method != nullptr) *method = single ? Method::kCompact : Method::kBlocks;
  compact::Header header;
  for (int i = 0; i < compact::kStreams; ++i) {
    header.unpacked[i] = Stream(streams, i).size();
    header.packed[i] = packed[i].size();
  }
  out->assign(compact::kHeaderSize, 0);
  compact::EncodeHeader(header, out->data());
  for (const auto& bytes : packed) out->insert(out->end(), bytes.begin(), bytes.end());
  return true;
}

bool EncodeCompact(const uint8_t* old_file, size_t old_size, const uint8_t* new_file,
                   size_t new_size, std::vector<uint8_t>* out,
                   const CompactProgress& progress, Method* method) {
  return PackCompact(MatchCompact(old_file, old_size, new_file, new_size, progress), out,
                     method);
}

}  // namespace deltaeng
