// The boxes that the script driver shows, with texts from the message table.
#pragma once

#include <cstdint>
#include <string>

namespace updater {

// A box without owner showing message |text| with message |caption| as its
// caption, and |style| (buttons and icon). Returns the answer.
int32_t ShowMessage(int text, int caption, uint32_t style);

// Message 5 with |path| in place of its %s, caption message 4, OK and the
// warning icon: a file or folder was not found.
void ShowPathNotFound(const std::string& path);

// |format| with its first %s replaced by |path| and each %% by one %, as a
// printf-style format with one string would give; any other % sequence is
// kept as it is, so a message text can never read what is not there.
std::string FormatWithPath(const std::string& format, const std::string& path);

}  // namespace updater
