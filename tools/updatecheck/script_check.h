// The checks of an update package's script against the rest of the
// package: the whole of what `updatecheck PACKAGE_FOLDER` reports.
#pragma once

#include <string>

#include "tools/strings/message_source.h"
#include "tools/updatecheck/finding.h"

namespace updatecheck {

struct PackageContext {
  // The package folder as the platform's file calls take it; the files that
  // the script names relative to the package are looked for below it.
  std::string folder;
  // The messages of the package's "Strings.iff", or null when it has none
  // that loads (reported by whoever loaded it).
  const strings_tool::MessageSet* messages = nullptr;
};

// Adds to |findings| everything wrong with |script|, the bytes of the
// package's "script.txt": its form (script_walk.h), its tokens, the
// messages it needs, the package files it uses, and the order of its
// commands.
void CheckScript(const std::string& script, const PackageContext& package,
                 Findings* findings);

// Adds to |findings| what is wrong with the texts of |messages| themselves:
// bytes that the code page of their language does not have, or UTF-8.
void CheckMessageTexts(const strings_tool::MessageSet& messages,
                       Findings* findings);

}  // namespace updatecheck
