/*
 * Folds ASCII letters byte by byte, leaving bytes above 127 alone, and cuts paths to their stems.
 */
#include "tools/updatecheck/names.h"

namespace updatecheck {

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string ProgramStem(const std::string& path) {
  const size_t folder_end = path.find_last_of("\\/");
  std::string name =
      folder_end == std::string::npos ? path : path.substr(folder_end + 1);
  const size_t dot = name.rfind('.');
  // A leading dot starts no extension: ".bat" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return AsciiLower(name);
}

}  // namespace updatecheck
