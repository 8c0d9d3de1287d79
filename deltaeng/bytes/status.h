// The outcome of reading, decoding or building: success, or what went
// wrong with a message for the user.
#pragma once

#include <string>
#include <utility>

namespace deltaeng {

enum class Fault {
  kNone,
  kDamaged,      // the input breaks its format
  kUnsupported,  // the input is valid but uses what we do not implement
  kReadFailed,   // a source could not be read
  kWriteFailed,  // the output could not be written
};

struct Status {
  Fault fault = Fault::kNone;
  std::string message;

  bool ok() const { return fault == Fault::kNone; }
  static Status Ok() { return {}; }
  static Status Damaged(std::string m) { return {Fault::kDamaged, std::move(m)}; }
  static Status Unsupported(std::string m) {
    return {Fault::kUnsupported, std::move(m)};
  }
  static Status ReadFailed(std::string m) {
    return {Fault::kReadFailed, std::move(m)};
  }
  static Status WriteFailed(std::string m) {
    return {Fault::kWriteFailed, std::move(m)};
  }
};

}  // namespace deltaeng
