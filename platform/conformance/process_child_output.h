// What the process tests' child programs share: where they write what they
// received, and the exit code they end with, both taken from environment
// variables that the test sets.
#pragma once

#include <string>

namespace platform {

constexpr char kChildOutputVariable[] = "PROCESS_CHILD_OUTPUT";
constexpr char kChildExitVariable[] = "PROCESS_CHILD_EXIT";

// Writes |record| to the file named by kChildOutputVariable and returns the
// exit code named by kChildExitVariable (0 when it is not set; 99 when the
// file could not be written).
int WriteChildOutput(const std::string& record);

}  // namespace platform
