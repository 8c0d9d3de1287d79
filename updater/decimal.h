// Numbers written in script values.
#pragma once

#include <cstdint>
#include <string>

namespace updater {

// The leading decimal number of |text|: blanks (space, tab, line ends, form
// feed, vertical tab) skipped, an optional sign, then the digits up to the
// first other byte; 0 when there are none. Numbers beyond the 32-bit range
// give its nearest end.
int32_t ReadDecimal(const std::string& text);

}  // namespace updater
