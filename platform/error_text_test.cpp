/*
 * Checks the exact text of the message tail for chosen errors, then that a list of error numbers
 * all have words and that no two share them. The first test goes through ErrorSuffix and fixes
 * punctuation and numbers; the second asks ErrorReason directly, where a missing entry shows as
 * null.
 */
#include "platform/error_text.h"

#include "gtest/gtest.h"

#include <set>

#include "platform/win32_values.h"

namespace platform {
namespace {

TEST(ErrorTextTest, SuffixGivesTheReasonAndTheNumber) {
  // The numbers are written out in the expected text, so a wrong value behind one of the constants
  // fails here as well.
  const struct {
    uint32_t error;
    const char* suffix;
  } cases[] = {
      {kErrorFileNotFound, ": the file does not exist (error 2)"},
      {kErrorPathNotFound, ": the folder does not exist (error 3)"},
      {kErrorAccessDenied, ": access is denied (error 5)"},
      {kErrorSharingViolation,
       ": the file is in use by another program (error 32)"},
      {kErrorDiskFull, ": the disk is full (error 112)"},
      {kErrorAlreadyExists, ": it already exists (error 183)"},
      // A number without words keeps the number alone.
      {4242, " (error 4242)"},
      {kErrorSuccess, " (error 0)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorSuffix(c.error), c.suffix) << c.error;
  }
}

TEST(ErrorTextTest, EveryErrorThatTheSeamSetsHasWords) {
  // Kept by hand beside the table in error_text.cpp: an error added only there is not checked for
  // distinct words until it is listed here too.
  const uint32_t errors[] = {
      kErrorInvalidFunction, kErrorFileNotFound,     kErrorPathNotFound,
      kErrorTooManyOpenFiles, kErrorAccessDenied,    kErrorInvalidHandle,
      kErrorNotEnoughMemory, kErrorBadFormat,        kErrorNotSameDevice,
      kErrorNoMoreFiles,     kErrorWriteFault,       kErrorReadFault,
      kErrorGenFailure,      kErrorSharingViolation, kErrorHandleEof,
      kErrorFileExists,      kErrorInvalidParameter, kErrorBrokenPipe,
      kErrorDiskFull,        kErrorInsufficientBuffer, kErrorInvalidName,
      kErrorNegativeSeek,    kErrorDirNotEmpty,      kErrorBadPathname,
      kErrorAlreadyExists,   kErrorDirectory,        kErrorFilenameExcedRange,
      kErrorFileTooLarge,    kErrorMoreData,         kErrorOperationAborted,
      kErrorInvalidFlags,    kErrorNoUnicodeTranslation, kErrorBadExeFormat,
      kErrorCantAccessFile,  kErrorRegistryCorrupt,
  };
  // Holds std::string and not const char*, so that wordings are compared by their text and not by
  // their address.
  std::set<std::string> seen;
  for (const uint32_t error : errors) {
    const char* words = ErrorReason(error);
    // Fatal, because the insert below would build a std::string from a null pointer.
    ASSERT_NE(words, nullptr) << error;
    // Two numbers with the same words would hide which one happened.
    EXPECT_TRUE(seen.insert(words).second) << error << ": " << words;
  }
}

}  // namespace
}  // namespace platform
