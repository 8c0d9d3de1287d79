// Numeric values of the Win32 interface that the platform seam keeps as they
// are, so that code above the seam reads like the Win32 calls it mirrors.
#pragma once

#include <cstdint>

namespace platform {

// Error numbers, as GetLastError and the registry calls report them.
constexpr uint32_t kErrorSuccess = 0;
// MoveFileEx sets this when no function has been looked up.
constexpr uint32_t kErrorInvalidFunction = 1;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorTooManyOpenFiles = 4;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorBadFormat = 11;
constexpr uint32_t kErrorNotSameDevice = 17;
// The normal end of a FindNextFile loop rather than a failure.
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorReadFault = 30;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorHandleEof = 38;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorBrokenPipe = 109;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorNegativeSeek = 131;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorBadPathname = 161;
constexpr uint32_t kErrorAlreadyExists = 183;
// FlushFolder sets this for a path that exists but is not a folder.
constexpr uint32_t kErrorDirectory = 267;
// GetFinalPathName sets this when the name outgrows its second buffer.
constexpr uint32_t kErrorFilenameExcedRange = 206;
constexpr uint32_t kErrorFileTooLarge = 223;
// QueryValue returns this when the buffer is too small, along with the size needed.
constexpr uint32_t kErrorMoreData = 234;
constexpr uint32_t kErrorOperationAborted = 995;
constexpr uint32_t kErrorInvalidFlags = 1004;
constexpr uint32_t kErrorNoUnicodeTranslation = 1113;
constexpr uint32_t kErrorTimeout = 1460;
constexpr uint32_t kErrorBadExeFormat = 193;
constexpr uint32_t kErrorCantAccessFile = 1920;
constexpr uint32_t kErrorRegistryCorrupt = 1015;

// Handles. A handle is an opaque number; kInvalidHandle is INVALID_HANDLE_VALUE.
using Handle = std::intptr_t;
// A failed open is -1, so testing a handle against 0 misses it.
constexpr Handle kInvalidHandle = -1;

// CreateFileA: access, share, disposition and attributes.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
// Share values are bits and combine: 1, 2 and 4 together give 7, which lets others read, write and
// delete.
constexpr uint32_t kFileShareRead = 0x1;
constexpr uint32_t kFileShareWrite = 0x2;
constexpr uint32_t kFileShareDelete = 0x4;
// Dispositions are alternatives, not bits: exactly one is passed. This one fails if the file
// exists.
constexpr uint32_t kCreateNew = 1;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kOpenAlways = 4;
constexpr uint32_t kTruncateExisting = 5;

constexpr uint32_t kFileAttributeReadonly = 0x1;
constexpr uint32_t kFileAttributeHidden = 0x2;
constexpr uint32_t kFileAttributeSystem = 0x4;
// Test with a mask, not for equality: a read-only folder is 0x11.
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;
// Valid only alone; any other attribute replaces it.
constexpr uint32_t kFileAttributeNormal = 0x80;
// CreateFileA opens a folder only with this flag.
constexpr uint32_t kFileFlagBackupSemantics = 0x02000000u;
// Compare with this before testing any bit, because 0xFFFFFFFF & 0x10 is nonzero and a missing
// path would look like a folder.
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

// SetFilePointer.
constexpr uint32_t kFileBegin = 0;
constexpr uint32_t kFileCurrent = 1;
constexpr uint32_t kFileEnd = 2;
constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFFu;
// Also a possible low half of a real size, so the last error has to settle whether the call
// failed.
constexpr uint32_t kInvalidFileSize = 0xFFFFFFFFu;

// MoveFileExA.
constexpr uint32_t kMoveFileReplaceExisting = 0x1;
// Lets a file move to another volume as a copy followed by a delete.
constexpr uint32_t kMoveFileCopyAllowed = 0x2;
constexpr uint32_t kMoveFileDelayUntilReboot = 0x4;
// The move returns only once it has reached the disk.
constexpr uint32_t kMoveFileWriteThrough = 0x8;

// Registry value types and key access rights.
constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
// Strings that each end in a null, then one more null: "a" and "bc" take 2 + 3 + 1 = 6 bytes.
constexpr uint32_t kRegMultiSz = 7;
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
// Includes kKeyQueryValue, as 0x20019 & 0x1 shows; kKeyWrite includes kKeySetValue but gives no
// right to query.
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006;

// MessageBoxA styles and answers.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
// Buttons and icons are numbers within their masks, not single bits: the warning icon 0x30
// contains the bits of both 0x10 and 0x20. Mask first, then compare: 0x34 splits into 0x4 (yes and
// no) and 0x30 (warning).
constexpr uint32_t kMbTypeMask = 0xF;
constexpr uint32_t kMbIconMask = 0xF0;
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdYes = 6;
constexpr int32_t kIdNo = 7;

// Console control events.
constexpr uint32_t kCtrlCEvent = 0;
constexpr uint32_t kCtrlBreakEvent = 1;
constexpr uint32_t kCtrlCloseEvent = 2;
// The numbering jumps from 2 to 5, so these values cannot index a dense table.
constexpr uint32_t kCtrlLogoffEvent = 5;
constexpr uint32_t kCtrlShutdownEvent = 6;

// Console input modes, input records and key states.
constexpr uint32_t kEnableProcessedInput = 0x1;
constexpr uint32_t kEnableLineInput = 0x2;
constexpr uint32_t kEnableEchoInput = 0x4;
constexpr uint16_t kKeyEvent = 0x0001;
constexpr uint32_t kLeftAltPressed = 0x2;
constexpr uint32_t kLeftCtrlPressed = 0x8;
constexpr uint32_t kEnhancedKey = 0x100;

// Code pages and conversion flags.
constexpr uint32_t kCpAcp = 0;
constexpr uint32_t kCpUtf8 = 65001;
constexpr uint32_t kMbPrecomposed = 0x1;
// Makes a conversion fail on invalid input instead of replacing or dropping the bad bytes.
constexpr uint32_t kMbErrInvalidChars = 0x8;
constexpr uint32_t kWcDiscardNs = 0x10;
constexpr uint32_t kWcSepChars = 0x20;
constexpr uint32_t kWcDefaultChar = 0x40;
constexpr uint32_t kWcErrInvalidChars = 0x80;
constexpr uint32_t kWcCompositeCheck = 0x200;
constexpr uint32_t kWcNoBestFitChars = 0x400;

// Shell-link resolution results (HRESULT values).
constexpr int32_t kSOk = 0;
// The cast makes the value negative, as failed HRESULTs are. ResolveShellLink returns it when COM
// is not initialized on the thread.
constexpr int32_t kCoENotInitialized = static_cast<int32_t>(0x800401F0u);

}  // namespace platform
