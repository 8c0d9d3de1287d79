// The command `updatecheck --preview PREFIX [PACKAGE_FOLDER]
// [--answer yes|no]`: a preview of the package in PACKAGE_FOLDER (the
// current folder when none is named) against the Wine prefix PREFIX.
// Offered on Linux, where the platform's stand-in reads a prefix.
#pragma once

#include <string>

namespace updatecheck {

// Runs the preview with the prefix folder |prefix| on the package folder
// |package| (empty: the current folder); the exit code that updater would
// end with, or 2 when no preview can be made here.
int PreviewCommand(const std::string& prefix, const std::string& package,
                   bool answer_yes);

}  // namespace updatecheck
