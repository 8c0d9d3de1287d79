// The preview of an update: the package's script run by updater's own
// interpreter against an installed game, reading its files and registry
// but changing nothing, and said as a plan in the order of the run.
#pragma once

#include <cstdio>
#include <string>

namespace updatecheck {

struct PreviewOptions {
  // The answer given to the question of [begin].
  bool answer_yes = true;
  // The plan goes to a terminal that shows UTF-8: its lines, which hold the
  // game's texts in the ANSI code page of its language, are converted.
  bool utf8_output = false;
};

// Runs "script.txt" of the current folder (the package) as updater would,
// against the file system and registry that the platform reaches (for the
// Linux stand-in: the Wine prefix named by WINEPREFIX), with every change
// recorded instead of made; programs are not run, but patchcon's patch
// files are checked with "patchcon ... -check". Writes the plan to |out|
// and returns the exit code that updater would end with, as far as a run
// without the programs can tell; the plan names what it could not foresee.
int PreviewUpdate(const PreviewOptions& options, std::FILE* out);

}  // namespace updatecheck
