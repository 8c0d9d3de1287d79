// The Win32 error numbers that our programs report, in words. One table for
// every tool and program that prints a failed system operation, so that the
// same number always reads the same.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The reason of |error| in words ("the file does not exist" for 2), or null
// for a number that the table does not hold.
const char* ErrorReason(uint32_t error);

// What follows the description of a failed operation:
// ": the file does not exist (error 2)", or " (error N)" for a number
// without words. "cannot read x.txt" + ErrorSuffix(2) reads
// "cannot read x.txt: the file does not exist (error 2)".
std::string ErrorSuffix(uint32_t error);

}  // namespace platform
