#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "updater/arguments.h"
#include "updater/host/matching_files.h"
#include "updater/message_box.h"
#include "updater/message_numbers.h"
#include "updater/patch_outcome.h"
#include "updater/script_commands.h"

namespace updater {
namespace {

constexpr uint32_t kCurrentFolderBuffer = 1000;

// The current folder; a folder too long for the usual buffer is asked for
// again with the size it needs. Empty when it cannot be had.
std::string CurrentFolder() {
  platform::FileSystem& files = platform::Files();
  std::vector<char> buffer(kCurrentFolderBuffer);
  uint32_t length =
      files.GetCurrentDirectory(kCurrentFolderBuffer, buffer.data());
  if (length >= kCurrentFolderBuffer) {
    buffer.resize(length);
    length = files.GetCurrentDirectory(length, buffer.data());
    if (length >= buffer.size()) return std::string();
  }
  return std::string(buffer.data(), length);
}

// The program name of |command|: up to its first blank; without one,
// the whole text.
std::string ProgramName(const std::string& command) {
  return command.substr(0, command.find(' '));
}

// Runs the program of |command| (its name, up to the first blank, in the
// current folder; the rest its arguments) and waits for its end. False,
// with GetLastError(), when it did not start.
bool RunProgram(const std::string& command, uint32_t* exit_code) {
  // The program name ends at the first blank; without one, the whole text
  // names the program and it gets no arguments.
  const size_t blank = command.find(' ');
  const std::string name = ProgramName(command);
  std::string folder = CurrentFolder();
  if (folder.empty()) return false;
  if (folder.back() != '\\') folder += '\\';
  const std::string program = folder + name;
  // A package folder often holds a blank ("Game Update" in the user's
  // Downloads): the program path is then quoted, so that the program finds
  // where its own name ends and its arguments begin.
  const std::string program_word =
      program.find(' ') == std::string::npos ? program : '"' + program + '"';
  const std::string command_line =
      blank == std::string::npos
          ? program_word
          : program_word + ' ' + command.substr(blank + 1);
  return platform::Programs().RunAndWait(program, command_line, exit_code);
}

// patchcon ended with its patch done, which Windows finishes when it
// starts next.
bool PatchDoneAtRestart(const std::string& name, uint32_t exit_code) {
  return IsPatchProgram(name) && PatchNeedsRestart(exit_code);
}

// A file that is not there was not to be changed; any other failure is.
bool MissingFile(uint32_t error) {
  return error == platform::kErrorFileNotFound ||
         error == platform::kErrorPathNotFound;
}

}  // namespace

Next CopyCommand(ScriptRun& run) {
  const std::string source = CutExpanded(run.script);
  const std::string destination = CutExpanded(run.script);
  platform::FileSystem& files = platform::Files();
  files.SetFileAttributes(destination, platform::kFileAttributeNormal);
  if (source.empty() || destination.empty()) return Next::kGoOn;
  if (source.back() == '*') {
    if (CopyMatchingFiles(source, destination, &run.report.unchanged))
      run.gameChanged = true;
    return Next::kGoOn;
  }
  if (files.CopyFile(source, destination, false)) {
    run.gameChanged = true;
    return Next::kGoOn;
  }
  if (MissingFile(platform::GetLastError())) {
    ShowPathNotFound(source);
    return Next::kStop;
  }
  run.report.unchanged.push_back(destination);
  return Next::kGoOn;
}

Next DelDirContentsCommand(ScriptRun& run) {
  const std::string pattern = CutExpanded(run.script);
  if (!pattern.empty() && DeleteMatchingFiles(pattern)) run.gameChanged = true;
  return Next::kGoOn;
}

Next DelCommand(ScriptRun& run) {
  const std::string file = CutExpanded(run.script);
  if (file.empty()) return Next::kGoOn;
  if (platform::Files().DeleteFile(file)) {
    run.gameChanged = true;
  } else if (!MissingFile(platform::GetLastError())) {
    run.report.unchanged.push_back(file);
  }
  return Next::kGoOn;
}

Next MdCommand(ScriptRun& run) {
  const std::string folder = CutExpanded(run.script);
  if (!folder.empty() && platform::Files().CreateDirectory(folder))
    run.gameChanged = true;
  return Next::kGoOn;
}

Next ExecCommand(ScriptRun& run) {
  const std::string command = CutExpanded(run.script);
  uint32_t exit_code = 0;
  if (command.empty() || !RunProgram(command, &exit_code)) return Next::kGoOn;
  run.gameChanged = true;
  if (PatchDoneAtRestart(ProgramName(command), exit_code))
    run.report.restartNeeded = true;
  return Next::kGoOn;
}

Next ExecOrStopCommand(ScriptRun& run) {
  const std::string command = CutExpanded(run.script);
  if (command.empty()) return Next::kGoOn;
  const std::string name = ProgramName(command);
  uint32_t exit_code = 0;
  if (!RunProgram(command, &exit_code)) {
    ShowProgramFailed(name, static_cast<int32_t>(platform::GetLastError()));
    return Next::kStop;
  }
  const bool at_restart = PatchDoneAtRestart(name, exit_code);
  if (exit_code == 0 || at_restart) {
    run.gameChanged = true;
    if (at_restart) run.report.restartNeeded = true;
    return Next::kGoOn;
  }
  const int32_t code = static_cast<int32_t>(exit_code);
  if (!IsPatchProgram(name)) {
    ShowProgramFailed(name, code);
    return Next::kStop;
  }
  // A failed patch leaves every file as it was.
  const int reason = PatchFailureMessage(exit_code);
  ShowPatchFailed(reason == kProgramFailedFormat ? ProgramFailedText(name, code)
                                                 : MessageOrBuiltIn(reason),
                  run.gameChanged);
  return Next::kStop;
}

Next WriteTestCommand(ScriptRun& run) {
  const std::string file = CutExpanded(run.script);
  platform::FileSystem& files = platform::Files();
  const platform::Handle opened =
      files.CreateFile(file, platform::kGenericRead | platform::kGenericWrite,
                       platform::kFileShareRead | platform::kFileShareWrite,
                       platform::kOpenExisting, platform::kFileAttributeNormal);
  if (opened == platform::kInvalidHandle) {
    ShowMessage(kCannotWriteMessage, kCannotWriteMessage,
                platform::kMbOk | platform::kMbIconWarning);
    return Next::kStop;
  }
  files.CloseHandle(opened);
  return Next::kGoOn;
}

}  // namespace updater
