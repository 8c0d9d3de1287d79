// How a compact delta's step ends, between the alignment it copies from
// and the next match: what the suffix-array matcher and the bounded one
// share. The old alignment is grown forward and the next match backward
// while at least half of their bytes agree; where the two overlap, the
// split that keeps the most agreeing bytes wins; the bytes between are
// new.
#pragma once

#include <cstdint>

#include "deltaeng/encode/compact_encoder.h"
#include "deltaeng/methods/compact/compact_format.h"

namespace deltaeng {

struct EndedStep {
  compact::Step step;  // its seek 0 when it is the last
  int64_t back = 0;    // how far the next match was grown backward
};

// Ends the step from (last_scan, last_match) at the match (scan, match),
// or, when |last|, at the end of the new bytes (scan); appends its
// differences and new bytes to |streams|. |old_at(i)| is the old file's
// byte at i; |new_file| holds the new file's bytes at their positions.
template <typename OldAt>
EndedStep EndStep(const OldAt& old_at, int64_t old_size, const uint8_t* new_file,
                  int64_t last_scan, int64_t last_match, int64_t scan, int64_t match, bool last,
                  CompactStreams* streams) {
  int64_t forward = 0;
  for (int64_t i = 0, agree = 0, best = 0; last_scan + i < scan && last_match + i < old_size;) {
    if (old_at(last_match + i) == new_file[last_scan + i]) ++agree;
    ++i;
    if (agree * 2 - i > best * 2 - forward) {
      best = agree;
      forward = i;
    }
  }
  int64_t back = 0;
  if (!last) {
    for (int64_t i = 1, agree = 0, best = 0; scan >= last_scan + i && match >= i; ++i) {
      if (old_at(match - i) == new_file[scan - i]) ++agree;
      if (agree * 2 - i > best * 2 - back) {
        best = agree;
        back = i;
      }
    }
  }
  if (last_scan + forward > scan - back) {
    const int64_t overlap = last_scan + forward - (scan - back);
    int64_t score = 0, best = 0, keep = 0;
    for (int64_t i = 0; i < overlap; ++i) {
      if (new_file[last_scan + forward - overlap + i] ==
          old_at(last_match + forward - overlap + i))
        ++score;
      if (new_file[scan - back + i] == old_at(match - back + i)) --score;
      if (score > best) {
        best = score;
        keep = i + 1;
      }
    }
    forward += keep - overlap;
    back -= keep;
  }
  for (int64_t i = 0; i < forward; ++i)
    streams->difference.push_back(uint8_t(new_file[last_scan + i] - old_at(last_match + i)));
  streams->extra.insert(streams->extra.end(), new_file + last_scan + forward,
                        new_file + scan - back);
  EndedStep ended;
  ended.step.copy = static_cast<uint64_t>(forward);
  ended.step.extra = static_cast<uint64_t>(scan - back - (last_scan + forward));
  ended.step.seek = last ? 0 : (match - back) - (last_match + forward);
  ended.back = back;
  return ended;
}

}  // namespace deltaeng
