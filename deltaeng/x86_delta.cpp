#include "deltaeng/x86_delta.h"

#include <string>

namespace deltaeng {

CompactStreams MatchX86Compact(const uint8_t* old_file, size_t old_size,
                               const CodeRanges& old_code, const uint8_t* new_file,
                               size_t new_size, const CodeRanges& new_code,
                               const CompactProgress& progress) {
  std::vector<uint8_t> before(old_file, old_file + old_size), after(new_file, new_file + new_size);
  TransformX86Branches(old_code, 0, before.data(), before.size(), BranchDirection::kToAbsolute);
  TransformX86Branches(new_code, 0, after.data(), after.size(), BranchDirection::kToAbsolute);
  return MatchCompact(before.data(), before.size(), after.data(), after.size(), progress);
}

bool PackX86Compact(const CompactStreams& streams, const CodeRanges& old_code,
                    const CodeRanges& new_code, std::vector<uint8_t>* out) {
  std::vector<uint8_t> delta;
  if (!PackCompact(streams, &delta)) return false;
  const std::string head = EncodeCodeRanges(old_code, new_code);
  out->assign(head.begin(), head.end());
  out->insert(out->end(), delta.begin(), delta.end());
  return true;
}

bool EncodeX86Compact(const uint8_t* old_file, size_t old_size, const CodeRanges& old_code,
                      const uint8_t* new_file, size_t new_size, const CodeRanges& new_code,
                      std::vector<uint8_t>* out, const CompactProgress& progress) {
  return PackX86Compact(MatchX86Compact(old_file, old_size, old_code, new_file, new_size,
                                        new_code, progress),
                        old_code, new_code, out);
}

}  // namespace deltaeng
