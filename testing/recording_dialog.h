// A dialog that records every box and answers Yes/No boxes from a queue.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace fakes {

class RecordingDialog : public platform::Dialog {
 public:
  struct Box {
    std::string text;
    std::string caption;
    uint32_t style = 0;
  };

  // The answers to the next Yes/No boxes, in order; once they are used up,
  // every Yes/No box is answered No, as at the end of input.
  void Answer(std::initializer_list<int32_t> answers) {
    answers_.insert(answers_.end(), answers);
  }
  const std::vector<Box>& Boxes() const { return boxes_; }

  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t style) override {
    boxes_.push_back(Box{text, caption, style});
    if ((style & platform::kMbTypeMask) != platform::kMbYesNo)
      return platform::kIdOk;
    if (answers_.empty()) return platform::kIdNo;
    const int32_t answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

 private:
  std::deque<int32_t> answers_;
  std::vector<Box> boxes_;
};

}  // namespace fakes
