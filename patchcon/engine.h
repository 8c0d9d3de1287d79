// The patch engine's entry and the data that it passes to its callback.
//
// The engine (DELTAENG) is a shared library beside `patchcon`: DELTAENG.dll
// on Windows, libDELTAENG.so on Linux. On Windows it exports `EngineEntry`
// by ordinal 1 alone, without a name, and `patchcon` imports it by that
// ordinal when it loads; on Linux it exports the plain C symbol
// `EngineEntry`. Engine libraries are built with add_patch_engine()
// (patchcon/engine.cmake), which takes care of both.
//
// Entry and callback use the Windows API calling convention (the called
// function removes its arguments); ENGINE_CALL names it, and is empty on
// systems that have only one convention.
//
// All texts are NUL-terminated strings in the ANSI code page, except the
// names of a file line, which are UTF-16. All fields of the records are
// 32 bits wide except the pointers, which are native: 32 bits on i686, so
// that the i686 layout is the one of the engine's binary interface, and 64
// bits on 64-bit builds.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define ENGINE_CALL __stdcall
#else
#define ENGINE_CALL
#endif

extern "C" {

// The engine's callback into its front end.
//
// |message| is one of the EngineMessage numbers; |data| points to what that
// message carries (below). The result is the answer: a NUL-terminated ANSI
// string that stays valid until the next call, which lets the engine go on;
// or null, which means that the user ended the patch (message 15 also gives
// null when the user gives no password). Calls come one at a time, from
// within EngineEntry, on the thread that called it.
typedef const char*(ENGINE_CALL* EngineCallbackFunction)(uint32_t message,
                                                         void* data);

// Message numbers, and what |data| points to for each. Numbers not listed
// here carry nothing that the front end reads and are answered with the
// empty string.
enum EngineMessage : uint32_t {
  // A text to show; the front end also puts it on the console screen when
  // its standard output goes to a file or pipe. Data: ANSI text.
  kMessageNoticeFirst = 1,
  kMessageNoticeLast = 4,
  // A text to show on standard output. Data: ANSI text.
  kMessageTextFirst = 9,
  kMessageTextLast = 11,
  // A text to show; an empty text asks for the character set of the
  // answers, which is "ANSI". Data: ANSI text.
  kMessageCharacterSet = 12,
  // The patch file was not found: the answer is the new name to try (a
  // folder given by the user is answered as its entry named "patch"); null
  // when the user quits (an empty line or the end of input). Data: not
  // read.
  kMessageMissingPatchFile = 13,
  // Asks for the password; null when none is given. Data: not read.
  kMessagePassword = 15,
  // Waits for a key press. Data: ANSI name shown in the prompt.
  kMessageWaitForKey = 17,
  // Asks the user to confirm a location; the answer is the line typed
  // (Y or N expected; anything else, the empty answer that the end of
  // input gives included, is no confirmation). Data: LocationRecord.
  kMessageConfirmLocation = 19,
  // Asks for a directory; the empty answer means the update directory.
  // Data: ANSI name shown in the prompt.
  kMessageAskDirectory = 20,
  // The size of standard input, in bytes, or -1 when it cannot be known
  // (a pipe or a terminal cannot seek) or is 2 GiB or more; also switches
  // standard input to binary mode. Data: int32_t that receives the size.
  kMessageInputSize = 23,
  // Reads bytes of standard input at an offset. Data: ReadRequest.
  kMessageInputRead = 24,
  // The patch is complete but the computer must be restarted. Data: not
  // read.
  kMessageRebootNeeded = 26,
  // One line of the file list. Data: FileLineRecord.
  kMessageFileLine = 27,
};

// Data of kMessageConfirmLocation.
struct LocationRecord {
  const char* name;      // the item, ANSI
  const char* location;  // where it is, ANSI
};

// Data of kMessageInputRead: |count| bytes of standard input from |offset|
// (counted from its start) into |destination|. A short read is not
// reported: the bytes past the end of input are set to zero. When standard
// input cannot seek (a pipe), the bytes come in the order in which they
// arrive, whatever the offset.
struct ReadRequest {
  int32_t offset;
  uint32_t count;
  void* destination;
};

// Data of kMessageFileLine. Each flag is zero or non-zero; the front end
// shows them as the letters R, S and B (upper case when set).
struct FileLineRecord {
  const char16_t* source;  // UTF-16, NUL-terminated
  const char16_t* target;  // UTF-16, NUL-terminated, or null
  int32_t flag_r;
  int32_t flag_s;
  int32_t flag_b;
};

// The version of this interface that the front end speaks; passed as the
// entry's third argument.
constexpr int32_t kEngineInterfaceVersion = 1;

// The engine's entry (ordinal 1). |command_tail| is the command line of the
// front end from its first space on, that space included (the empty string
// when there is none). Calls |callback| as it works and returns the
// engine's result, which becomes the front end's exit code unless the user
// aborted.
int32_t ENGINE_CALL EngineEntry(const char* command_tail,
                                EngineCallbackFunction callback,
                                int32_t interface_version);

}  // extern "C"

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(LocationRecord) == 8, "i686 layout of LocationRecord");
static_assert(sizeof(ReadRequest) == 12, "i686 layout of ReadRequest");
static_assert(sizeof(FileLineRecord) == 20, "i686 layout of FileLineRecord");
#endif
