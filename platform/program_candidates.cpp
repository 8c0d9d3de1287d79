/*
 * Searches for a dot only after the last backslash, slash or colon, so dots in folder names don't
 * suppress the extensions.
 */
#include "platform/program_candidates.h"

namespace platform {

std::vector<std::string> ProgramCandidates(const std::string& program) {
  const size_t name = program.find_last_of("\\/:");
  const size_t dot = program.find('.', name == std::string::npos ? 0 : name + 1);
  if (dot != std::string::npos) return {program};
  return {program + ".com", program + ".exe", program + ".bat",
          program + ".cmd", program};
}

}  // namespace platform
