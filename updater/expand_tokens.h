// %%NAME%% tokens: replaced by the values of the script variables.
#pragma once

#include <cstddef>
#include <string>

namespace updater {

// Replaces the first %%NAME%% token of |text| by the value of NAME, then
// searches the new text again from its first byte, until no token is left.
// A marker without its closing marker, or an empty name, ends the work and
// leaves the rest as it is. Values are themselves searched, so a value may
// hold further tokens.
//
// A name without a variable shows "Token NAME not found!" (caption "Script
// Error!", warning icon) and puts |text| back as it came in.
//
// Values stored unexpanded (a registry value or a failed expansion holding
// its own token) could make the replacement repeat or grow without end. So
// a token that lies whole inside text put in for a token of the same name
// (its expansion leads back to itself), and a replacement that would make
// the text longer than kMaxExpandedLength bytes, show "Token NAME expands
// without end!" (same caption and icon), NAME being the token about to be
// replaced, and put |text| back as it came in: the command then runs with
// its text as written, as it does for a missing variable. A finite text
// takes as many replacements as it needs.
void ExpandTokens(std::string& text);

constexpr size_t kMaxExpandedLength = size_t{1} << 20;

}  // namespace updater
