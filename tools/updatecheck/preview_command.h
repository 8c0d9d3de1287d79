// The command `updatecheck --preview PREFIX [--answer yes|no]`: a preview
// of the package in the current folder against the Wine prefix PREFIX.
// Offered on Linux, where the platform's stand-in reads a prefix.
#pragma once

#include <string>

namespace updatecheck {

// Runs the preview with the prefix folder |prefix|; the exit code that
// updater would end with, or 2 when no preview can be made here.
int PreviewCommand(const std::string& prefix, bool answer_yes);

}  // namespace updatecheck
