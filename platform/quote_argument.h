// One argument of a Windows command line, written so that the C runtime's
// splitting gives it back: as it is when it holds no blank or quote, else
// quoted, with the backslashes before a quote (or the closing quote)
// doubled and a quote escaped.
#pragma once

#include <string>

namespace platform {

std::string QuoteArgument(const std::string& argument);

}  // namespace platform
