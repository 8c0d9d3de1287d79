// Whole-file reading and writing for the strings tool, through the
// platform's files. An output is written as a new file beside it and then
// renamed over it, so that a failure never leaves it half written.
#pragma once

#include <functional>
#include <string>

namespace strings_tool {

// The whole content of |path|; false with "cannot read PATH: REASON (error N)" in
// |error| when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* content,
                   std::string* error);

// Makes |path| through |write|, which is given the name of a new file beside
// it to create and fill, and gives false with the reason in |error| when it
// fails. When |write| succeeds the new file replaces |path|; otherwise it is
// removed, and |path| stays as it was.
bool ReplaceFile(const std::string& path,
                 const std::function<bool(const std::string& temporary,
                                          std::string* error)>& write,
                 std::string* error);

// Writes |content| to the new file |path| (which must not exist).
bool WriteNewFile(const std::string& path, const std::string& content,
                  std::string* error);

// ": REASON (error N)" for the last error of the platform.
std::string LastErrorText();

}  // namespace strings_tool
