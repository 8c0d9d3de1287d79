#include "deltaeng/apply/build_progress.h"

#include <string>

namespace deltaeng {

constexpr std::chrono::milliseconds ProgressWriter::kQuietFor;

ProgressWriter::ProgressWriter(Writer& out, uint64_t size, Dialogue& dialogue, Clock clock)
    : out_(out), size_(size), dialogue_(dialogue), clock_(std::move(clock)), start_(clock_()) {}

bool ProgressWriter::Write(const void* data, size_t size) {
  if (!out_.Write(data, size)) return false;
  written_ += size;
  if (size_ == 0 || written_ > size_) return true;  // the new file's check tells
  const int percent = static_cast<int>(100.0 * double(written_) / double(size_));
  if (percent <= shown_ || clock_() - start_ < kQuietFor) return true;
  shown_ = percent;
  const std::string number = std::to_string(percent);
  return dialogue_.Show(kProgress, std::string(4 - number.size(), ' ') + number + "%\r");
}

}  // namespace deltaeng
