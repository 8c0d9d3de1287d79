// The message box of the stand-in: a short dialogue written to a stream.
//
//   [KIND] CAPTION
//   TEXT
//   [y/n]?             (Yes/No boxes only)
//
// KIND comes from the icon bits: error, warning, info (information and
// question) or none. An OK box reads nothing and answers OK. A Yes/No box
// reads one line: y or yes, in any letter case and with blanks around it,
// is Yes; anything else, and the end of input, is No. When the answer does
// not come from a terminal (which echoes what is typed), the line read is
// written after the prompt, so that the stream reads like a terminal
// session. Other button sets are not offered: no box, answer 0, error 87.
// On a UTF-8 terminal the texts show converted from ANSI (terminal_text.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog.h"

namespace platform {

class TerminalDialog : public Dialog {
 public:
  // Answers are read from |input| (-1: there is none, every answer is No)
  // one byte at a time, so that nothing after the answer's line is taken
  // from a stream that a started program reads next.
  TerminalDialog(int input, int output) : input_(input), output_(output) {}

  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t style) override;

 private:
  int input_;
  int output_;
};

// The KIND word of the first line for the icon bits of |style|.
const char* DialogKind(uint32_t style);

}  // namespace platform
