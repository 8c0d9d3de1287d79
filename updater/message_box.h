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

// Message 11 (the built-in kProgramFailedText when the table has none)
// with |program| in place of its %s and |code| in place of its %d, caption
// message 4, OK and the warning icon: a program ended with an error, or
// did not start (|code| is then the system's error number).
void ShowProgramFailed(const std::string& program, int32_t code);

// Message 11 when the message file has no text for it.
extern const char kProgramFailedText[];

// |format| with its first %s replaced by |path| and each %% by one %, as a
// printf-style format with one string would give; any other % sequence is
// kept as it is, so a message text can never read what is not there.
std::string FormatWithPath(const std::string& format, const std::string& path);

// The same with |number| in decimal in place of the first %d too; a
// translation may name the two in either order.
std::string FormatWithPathAndNumber(const std::string& format,
                                    const std::string& path, int32_t number);

}  // namespace updater
