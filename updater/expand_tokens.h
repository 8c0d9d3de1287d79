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
// its own token) could make the replacement repeat or grow without end, so
// one call makes at most kMaxTokenReplacements replacements and lets no
// replacement make the text longer than kMaxExpandedLength bytes. At either
// bound the call shows "Token NAME expands without end!" (same caption and
// icon), NAME being the token it was about to replace, and puts |text| back
// as it came in: the command then runs with its text as written, as it does
// for a missing variable.
void ExpandTokens(std::string& text);

constexpr int kMaxTokenReplacements = 1000;
constexpr size_t kMaxExpandedLength = size_t{1} << 20;

}  // namespace updater
