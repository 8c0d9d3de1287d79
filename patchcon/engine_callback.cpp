#include "patchcon/engine_callback.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "patchcon/console_input.h"
#include "patchcon/file_line.h"
#include "patchcon/passing_line.h"
#include "patchcon/program_state.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace patchcon {
namespace {

// The last line read, shared by all prompts; the answer to most of them.
char answerBuffer[1024];
const char defaultAnswer[] = "";
const char kCharacterSetAnswer[] = "ANSI";

const char kMissingPatchFilePrompt[] =
    "Could not find Patch File\n"
    "Enter a New Name & Directory for the Patch File or\n"
    "Press Enter to Quit ===> ";
const char kPasswordPrompt[] = "Enter Password: ";
const char kRebootNotice[] =
    "\nPatching complete.  It is necessary however for your computer to be\n"
    "  rebooted before all changes will take effect.\n";
const char kTerminationNotice[] = "\nPATCH Terminated by User\n";
const char kTooLongNotice[] = "\nThe answer is longer than 1023 characters.\n";

// The engine's text; null counts as the empty text.
const char* Text(const void* data) {
  return data != nullptr ? static_cast<const char*>(data) : "";
}

// A name shown in a prompt; kNoName for null.
const char* Name(const char* name) { return name != nullptr ? name : kNoName; }

// Standard error after what is pending on standard output, so that on a
// console the dialogue shows in the order in which it was written; flushed,
// since a C runtime may buffer standard error when it is not a console.
void WriteError(const std::string& text) {
  std::fflush(stdout);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// A prompt template with the names that the engine passes, one per "%s".
template <typename... Names>
std::string Format(const char* prompt, Names... names) {
  const int size = std::snprintf(nullptr, 0, prompt, names...);
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(&text[0], text.size(), prompt, names...);
  text.pop_back();
  return text;
}

// The prompts of the missing patch file and the password also go into a
// redirected output, where a reader of the log sees what was asked.
void ShowPromptAlsoInOutput(const char* prompt) {
  WriteError(prompt);
  if (outputRedirected) std::fputs(prompt, stdout);
}

// The user's abort for an answer that does not fit answerBuffer: cutting it
// would name another file or folder than the one typed.
void RefuseTooLongAnswer() {
  WriteError(kTooLongNotice);
  abortRequested = true;
}

LineRead ReadAnswer() {
  const LineRead read = ReadLine(answerBuffer, sizeof answerBuffer);
  if (read == LineRead::kTooLong) RefuseTooLongAnswer();
  return read;
}

bool ReadNonEmptyAnswer() {
  return ReadAnswer() == LineRead::kLine && answerBuffer[0] != '\0';
}

const char* MissingPatchFile() {
  ShowPromptAlsoInOutput(kMissingPatchFilePrompt);
  if (!ReadNonEmptyAnswer()) {
    abortRequested = true;  // "Press Enter to Quit"
    return answerBuffer;
  }
  const uint32_t attributes = platform::Files().GetFileAttributes(answerBuffer);
  if (attributes != platform::kInvalidFileAttributes &&
      (attributes & platform::kFileAttributeDirectory) != 0) {
    std::string entry = answerBuffer;
    if (entry.back() != '\\') entry += '\\';
    entry += "patch";
    if (entry.size() < sizeof answerBuffer)
      std::memcpy(answerBuffer, entry.c_str(), entry.size() + 1);
    else
      RefuseTooLongAnswer();
  }
  return answerBuffer;
}

const char* Password() {
  ShowPromptAlsoInOutput(kPasswordPrompt);
  return ReadNonEmptyAnswer() ? answerBuffer : nullptr;
}

void WaitForKey(const char* name) {
  WriteError(Format("\n      <<< %s: - Press Any Key When Ready >>>",
                    Name(name)));
  const int code = ReadKey();
  if (code == 0 || code == 0xE0) ReadKey();  // the key's second code
  WriteError("\n\n");
}

// At the end of input nobody confirmed: the empty answer, never an answer
// left from an earlier prompt.
const char* ConfirmLocation(const LocationRecord* record) {
  WriteError(Format("Location for %s is %s\nConfirm [Y/N]? ",
                    Name(record != nullptr ? record->name : nullptr),
                    Name(record != nullptr ? record->location : nullptr)));
  if (ReadAnswer() == LineRead::kEndOfInput) answerBuffer[0] = '\0';
  return answerBuffer;
}

const char* AskDirectory(const char* name) {
  WriteError(Format("Enter directory for %s\n"
                    "    (press Enter to use update directory):",
                    Name(name)));
  return ReadNonEmptyAnswer() ? answerBuffer : defaultAnswer;
}

// Standard input that cannot seek (a pipe, a terminal) is never sought: a
// C runtime may drop the bytes that it has buffered when a seek fails.
bool InputCanSeek() { return std::ftell(stdin) >= 0; }

void InputSize(int32_t* size) {
  platform::Consoles().SetBinaryMode(0);
  long end = -1;
  if (InputCanSeek() && std::fseek(stdin, 0, SEEK_END) == 0) {
    end = std::ftell(stdin);
    std::fseek(stdin, 0, SEEK_SET);
  }
  if (size != nullptr)
    *size = end >= 0 && end <= INT32_MAX ? static_cast<int32_t>(end) : -1;
}

// Without a seekable input the bytes come in the order in which they
// arrive, whatever the offset.
void InputRead(const ReadRequest* request) {
  if (request == nullptr || request->destination == nullptr) return;
  char* destination = static_cast<char*>(request->destination);
  if (InputCanSeek()) std::fseek(stdin, request->offset, SEEK_SET);
  const size_t read = std::fread(destination, 1, request->count, stdin);
  std::memset(destination + read, 0, request->count - read);
}

// Shows, asks or serves what |message| calls for; returns its answer.
const char* HandleMessage(uint32_t message, void* data) {
  if (message >= kMessageNoticeFirst && message <= kMessageNoticeLast) {
    if (IsPassingLine(Text(data))) {
      ShowPassingLine(Text(data));
      return defaultAnswer;
    }
    std::fputs(Text(data), stdout);
    if (outputRedirected) WriteToConsoleScreen(Text(data));
    return defaultAnswer;
  }
  if (message >= kMessageTextFirst && message <= kMessageTextLast) {
    std::fputs(Text(data), stdout);
    return defaultAnswer;
  }
  switch (message) {
    case kMessageCharacterSet:
      std::fputs(Text(data), stdout);
      return *Text(data) == '\0' ? kCharacterSetAnswer : defaultAnswer;
    case kMessageMissingPatchFile:
      return MissingPatchFile();
    case kMessagePassword:
      return Password();
    case kMessageWaitForKey:
      WaitForKey(static_cast<const char*>(data));
      return defaultAnswer;
    case kMessageConfirmLocation:
      return ConfirmLocation(static_cast<const LocationRecord*>(data));
    case kMessageAskDirectory:
      return AskDirectory(static_cast<const char*>(data));
    case kMessageInputSize:
      InputSize(static_cast<int32_t*>(data));
      return defaultAnswer;
    case kMessageInputRead:
      InputRead(static_cast<const ReadRequest*>(data));
      return defaultAnswer;
    case kMessageRebootNeeded:
      WriteError(kRebootNotice);
      return defaultAnswer;
    case kMessageFileLine:
      if (data != nullptr)
        std::fputs(FileLine(*static_cast<const FileLineRecord*>(data)).c_str(),
                   stdout);
      return defaultAnswer;
    default:
      return defaultAnswer;
  }
}

// Whether |message| writes anything but a passing line.
bool ShowsText(uint32_t message, void* data) {
  if (message == kMessageInputSize || message == kMessageInputRead) return false;
  return !(message >= kMessageNoticeFirst && message <= kMessageNoticeLast &&
           IsPassingLine(Text(data)));
}

}  // namespace

const char* ENGINE_CALL EngineCallback(uint32_t message, void* data) {
  if (ShowsText(message, data)) ClearPassingLine();
  const char* answer = HandleMessage(message, data);
  if (abortRequested) {
    ClearPassingLine();
    std::fputs(kTerminationNotice, stdout);
    if (outputRedirected) WriteError(kTerminationNotice);
    return nullptr;
  }
  return answer;
}

}  // namespace patchcon
