// How far the build of a new file is, while it takes long: a writer in
// front of the new file's that counts what reaches the file. Once the file
// has taken kQuietFor to build, each time the share of its new size that
// is written grows by a whole percent, it sends a passing line (message 2,
// "  42%" ending in a carriage return and without a line feed): the front
// end shows it in place of the last one on the console and keeps it out of
// a log. A file that builds sooner shows none, so the texts of a quick run
// stay as they were.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/bytes/byte_io.h"

namespace deltaeng {

class ProgressWriter : public Writer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kQuietFor{1000};

  // |size|: the new file's size; the clock starts now.
  ProgressWriter(Writer& out, uint64_t size, Dialogue& dialogue,
                 Clock clock = std::chrono::steady_clock::now);

  // False when |out| fails, or when the user ended the patch at a
  // passing line.
  bool Write(const void* data, size_t size) override;

 private:
  Writer& out_;
  const uint64_t size_;
  Dialogue& dialogue_;
  const Clock clock_;
  const std::chrono::steady_clock::time_point start_;
  uint64_t written_ = 0;
  int shown_ = 0;  // the last percentage shown, 0 for none
};

}  // namespace deltaeng
