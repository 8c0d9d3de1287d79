#include "tools/patchbuild/entry_delta.h"

#include <utility>

#include "deltaeng/encode/executable_code.h"
#include "deltaeng/encode/vcdiff_encoder.h"
#include "deltaeng/encode/x86_delta.h"

namespace patchbuild {

bool EntryDelta::Choose(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                        ThreadBudget& budget, const std::function<void(double)>& progress) {
  old_code_ = deltaeng::FindX86Code(before.data(), before.size());
  new_code_ = deltaeng::FindX86Code(after.data(), after.size());
  const bool x86 = !old_code_.empty() && !new_code_.empty();
  const double steps = x86 ? 2 : 1;
  const double size = after.empty() ? 1 : double(after.size());
  auto step = [&](int i) {
    return [&progress, i, steps, size](uint64_t done) { progress((i + done / size) / steps); };
  };
  deltaeng::CompactStreams plain, branches, mapped;
  uint64_t plain_size = 0, branches_size = 0, mapped_size = 0;
  bool planned = false;
  {
    // The branch transform and VCDIFF beside the chain of the
    // untransformed delta and the mapped one, which needs it.
    TaskGroup group(budget);
    group.Run([&] {
      if (x86) {
        branches = deltaeng::MatchX86Compact(before.data(), before.size(), old_code_,
                                             after.data(), after.size(), new_code_);
        branches_size = deltaeng::EstimateCompact(branches);
      }
      deltaeng::EncodeVcdiff(before.data(), before.size(), after.data(), after.size(), vcdiff_);
    });
    plain = deltaeng::MatchCompact(before.data(), before.size(), after.data(), after.size(),
                                   step(0));
    progress(1 / steps);
    if (x86) {
      plain_size = deltaeng::EstimateCompact(plain);
      // The map comes from how the untransformed delta copies.
      planned = deltaeng::PlanReferenceMap(before.data(), before.size(), after.data(),
                                           after.size(), plain, &map_);
      if (planned) {
        mapped = deltaeng::MatchX86Mapped(before.data(), before.size(), map_, after.data(),
                                          after.size(), step(1));
        mapped_size = deltaeng::EstimateCompact(mapped);
      }
      progress(1);
    }
    group.Wait();
  }
  transform_ = deltaeng::Transform::kNone;
  if (x86) {
    if (plain_size == 0 || branches_size == 0 || (planned && mapped_size == 0)) return false;
    uint64_t best = plain_size;
    const uint64_t branches_total =
        branches_size + deltaeng::EncodeCodeRanges(old_code_, new_code_).size();
    if (branches_total < best) {
      best = branches_total;
      transform_ = deltaeng::Transform::kX86Branches;
    }
    if (planned && mapped_size + deltaeng::EncodeReferenceMap(map_).size() < best)
      transform_ = deltaeng::Transform::kX86References;
  }
  chosen_ = std::move(transform_ == deltaeng::Transform::kX86Branches     ? branches
                      : transform_ == deltaeng::Transform::kX86References ? mapped
                                                                          : plain);
  return true;
}

bool EntryDelta::Pack(deltaeng::PatchEntry* e, std::vector<uint8_t>* data,
                      const deltaeng::ParallelFor& parallel) {
  deltaeng::Method method = deltaeng::Method::kCompact;
  const bool packed =
      transform_ == deltaeng::Transform::kX86Branches
          ? deltaeng::PackX86Compact(chosen_, old_code_, new_code_, data, &method, parallel)
      : transform_ == deltaeng::Transform::kX86References
          ? deltaeng::PackX86Mapped(chosen_, map_, data, &method, parallel)
          : deltaeng::PackCompact(chosen_, data, &method, parallel);
  if (!packed) return false;
  e->method = method;
  e->transform = transform_;
  if (vcdiff_.bytes.size() <= data->size()) {
    *data = std::move(vcdiff_.bytes);
    e->method = deltaeng::Method::kPlain;
    e->transform = deltaeng::Transform::kNone;
  }
  return true;
}

}  // namespace patchbuild
