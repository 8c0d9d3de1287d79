/*
 * Turns a Win32 error number into the tail of a message. ErrorSuffix gets the words from
 * ErrorReason, which searches a constant table, and puts the number behind them. A number without
 * an entry gives null words and a tail with the number alone, so the number is printed either way.
 * Nothing here changes state or reads the last error; the caller passes the number in.
 */
#include "platform/error_text.h"

#include "platform/win32_values.h"

namespace platform {
namespace {

// The words begin in lower case and have no closing punctuation, because ErrorSuffix places them
// between ": " and the number.
struct Reason {
  uint32_t error;
  const char* words;
};

// The order of the entries does not matter as long as each number occurs once; the search stops at
// the first match. The wordings must differ from each other too, which the unit test checks.
// kErrorSuccess has no entry.
constexpr Reason kReasons[] = {
    {kErrorInvalidFunction, "the operation is not supported here"},
    {kErrorFileNotFound, "the file does not exist"},
    {kErrorPathNotFound, "the folder does not exist"},
    {kErrorTooManyOpenFiles, "too many files are open"},
    {kErrorAccessDenied, "access is denied"},
    {kErrorInvalidHandle, "the handle is not valid"},
    {kErrorNotEnoughMemory, "not enough memory"},
    {kErrorBadFormat, "the program has a wrong format"},
    {kErrorNotSameDevice, "the file cannot be moved to another drive"},
    {kErrorNoMoreFiles, "there are no more files"},
    {kErrorWriteFault, "the device cannot be written"},
    {kErrorReadFault, "the device cannot be read"},
    {kErrorGenFailure, "the device does not work"},
    {kErrorSharingViolation, "the file is in use by another program"},
    {kErrorHandleEof, "the end of the file was reached"},
    {kErrorFileExists, "the file exists"},
    {kErrorInvalidParameter, "a parameter is not valid"},
    {kErrorBrokenPipe, "the pipe has been closed"},
    {kErrorDiskFull, "the disk is full"},
    {kErrorInsufficientBuffer, "the buffer is too small"},
    {kErrorInvalidName, "the name is not valid"},
    {kErrorNegativeSeek, "the position is before the start of the file"},
    {kErrorDirNotEmpty, "the folder is not empty"},
    {kErrorBadPathname, "the path is not valid"},
    {kErrorAlreadyExists, "it already exists"},
    {kErrorBadExeFormat, "it is not a program that this system can run"},
    {kErrorFilenameExcedRange, "the name is too long"},
    {kErrorFileTooLarge, "the file is too large"},
    {kErrorMoreData, "more data is available"},
    {kErrorDirectory, "it is not a folder"},
    {kErrorOperationAborted, "the operation was aborted"},
    {kErrorInvalidFlags, "the flags are not valid"},
    {kErrorRegistryCorrupt, "the registry is damaged"},
    {kErrorNoUnicodeTranslation, "the text has no form in the code page"},
    {kErrorCantAccessFile, "the file cannot be accessed"},
};

}  // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* ErrorReason(uint32_t error) {
  for (const Reason& reason : kReasons) {
    if (reason.error == error) return reason.words;
  }
  return nullptr;
}

std::string ErrorSuffix(uint32_t error) {
  const std::string number = "(error " + std::to_string(error) + ")";
  const char* words = ErrorReason(error);
  // The std::string around ": " is needed because two plain character pointers cannot be added.
  // 112 gives ": the disk is full (error 112)", 4242 gives " (error 4242)".
  return words != nullptr ? std::string(": ") + words + " " + number
                          : " " + number;
}

}  // namespace platform
