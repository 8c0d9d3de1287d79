// Message boxes without an owner window (MessageBoxA).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32_values.h"

namespace platform {

class Dialog {
 public:
  virtual ~Dialog() = default;
  // Shows |text| with |caption| and the button and icon bits of |style|
  // (kMbOk, kMbYesNo, kMbIcon...); returns the answer (kIdOk, kIdYes,
  // kIdNo), or 0 when no box could be shown.
  virtual int32_t MessageBox(const std::string& text,
                             const std::string& caption, uint32_t style) = 0;
};

// The process-wide dialog: the backend's, or what a test installed.
Dialog& Dialogs();
// Installs |dialog| for the whole process (nullptr restores the backend's)
// and returns what was installed before.
Dialog* SetDialogs(Dialog* dialog);

}  // namespace platform
