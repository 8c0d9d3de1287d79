// The boxes that the script driver shows, with texts from the message table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updater {

// A box without owner showing message |text| (its built-in text when the
// message file has none) with message |caption| as its caption, and |style|
// (buttons and icon). Returns the answer.
int32_t ShowMessage(int text, int caption, uint32_t style);

// Message 5 with |path| in place of its %s, caption message 4, OK and the
// warning icon: a file or folder was not found.
void ShowPathNotFound(const std::string& path);

// Message 11 (its built-in text when the table has none) with |program| in
// place of its %s and |code| in place of its %d, caption message 4, OK and
// the warning icon: a program ended with an error, or did not start
// (|code| is then the system's error number).
void ShowProgramFailed(const std::string& program, int32_t code);

// The text of that box.
std::string ProgramFailedText(const std::string& program, int32_t code);

// Message 12 with the names of |unchanged| in place of its %s, one a line
// (the first ten, then how many more), caption message 4, OK and the
// warning icon: the files and values that the update could not change.
void ShowNotChanged(const std::vector<std::string>& unchanged);

// |reason| and, after an empty line, message 20 when |game_changed| is
// false or 21 when it is true, caption message 4, OK and the warning icon:
// a patch failed, and changed nothing itself.
void ShowPatchFailed(const std::string& reason, bool game_changed);

// The English text of message |n| for a message file that has none (11 to
// 21); empty for the other numbers.
const char* BuiltInText(int n);

// Message |n|, or its built-in text when the message file has none.
std::string MessageOrBuiltIn(int n);

// |format| with its first %s replaced by |path| and each %% by one %, as a
// printf-style format with one string would give; any other % sequence is
// kept as it is, so a message text can never read what is not there.
std::string FormatWithPath(const std::string& format, const std::string& path);

// The same with |number| in decimal in place of the first %d too; a
// translation may name the two in either order.
std::string FormatWithPathAndNumber(const std::string& format,
                                    const std::string& path, int32_t number);

}  // namespace updater
