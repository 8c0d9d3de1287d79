#include "deltaeng/format/helper_names.h"

#include <algorithm>

namespace deltaeng {

std::string FolderOf(const std::string& path) {
  const size_t at = path.rfind('\\');
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string NameOf(const std::string& path) {
  const size_t at = path.rfind('\\');
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string HelperName(const std::string& target, const std::string& suffix,
                       int attempt) {
  const std::string name = NameOf(target);
  const std::string tail = suffix + (attempt > 0 ? std::to_string(attempt) : "");
  size_t over = 0;
  if (name.size() + tail.size() > kMaxNameLength)
    over = name.size() + tail.size() - kMaxNameLength;
  if (target.size() + tail.size() > kMaxPathLength)
    over = std::max(over, target.size() + tail.size() - kMaxPathLength);
  const size_t keep = over < name.size() ? name.size() - over : 1;
  return name.substr(0, keep) + tail;
}

}  // namespace deltaeng
