#include "tools/updatecheck/preview.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/format/patch_reader.h"
#include "platform/backend.h"
#include "platform/dialog.h"
#include "platform/file_system_wrapper.h"
#include "platform/last_error.h"
#include "platform/process.h"
#include "platform/program_candidates.h"
#include "platform/registry.h"
#include "tools/updatecheck/finding.h"
#include "tools/updatecheck/names.h"
#include "tools/updatecheck/patchcon_line.h"
#include "tools/updatecheck/plan.h"
#include "tools/updatecheck/recording_files.h"
#include "tools/updatecheck/recording_registry.h"
#include "updater/command_table.h"
#include "updater/read_whole_file.h"
#include "updater/script_variables.h"
#include "updater/update_run.h"

namespace updatecheck {
namespace {

const char* IconName(uint32_t style) {
  // The icon is in bits 4 to 7 of a message box style; the other bits hold buttons and options.
  switch (style & 0xF0) {
    case platform::kMbIconError:
      return "error";
    case platform::kMbIconWarning:
      return "warning";
    case platform::kMbIconInformation:
    case platform::kMbIconQuestion:
      return "info";
    default:
      return "none";
  }
}

// Says each box and answers the question as told.
class PlanDialog : public platform::Dialog {
 public:
  PlanDialog(Plan& plan, bool answer_yes) : plan_(plan), yes_(answer_yes) {}

  int32_t MessageBox(const std::string& text, const std::string& caption,
                     uint32_t style) override {
    plan_.Say(std::string("  box [") + IconName(style) + "] " + caption + ": " +
              text);
    // Only a Yes/No box takes the chosen answer; another box is closed with OK.
    if ((style & platform::kMbTypeMask) != platform::kMbYesNo)
      return platform::kIdOk;
    plan_.Say(std::string("  answered ") + (yes_ ? "Yes" : "No"));
    return yes_ ? platform::kIdYes : platform::kIdNo;
  }

 private:
  Plan& plan_;
  bool yes_;
};

// What patchcon's exit code |code| says, as its usage text tells it.
std::string PatchconResult(uint32_t code) {
  switch (code) {
    case 1:
      return "its command line is wrong";
    case 2:
      return "a patch file cannot be read";
    case 3:
      return "a patch file is damaged";
    case 4:
      return "the install folder was not found";
    case 5:
      return "a file of the game is neither the old nor the new version";
    case 6:
      return "a path of the patch leads outside the install folder";
    case 7:
      return "a file could not be built or replaced";
    case 71:
      return "a file of the game is in use";
    case 72:
      return "a file of the game is read-only";
    case 73:
      return "the disk is full";
    case 8:
      return "it ended at one of its questions";
    case 127:
      return "it does not start: its engine library is missing";
    default:
      return "it failed";
  }
}

struct PatchedFile {
  std::string key;    // the install folder and the path, in lower case
  std::string patch;  // the patch file that changes it, as written
};

// Reads patchcon's |command_line| (the program's name first, in double
// quotes when it holds blanks); false when patchcon would refuse it.
bool ReadRunLine(const std::string& command_line, PatchconLine* line) {
  const size_t name_end = command_line.compare(0, 1, "\"") == 0
                              ? command_line.find('"', 1)
                              : command_line.find(' ');
  const size_t blank = command_line.find(' ', name_end);
  std::string error;
  return ReadPatchconTail(
      blank == std::string::npos ? "" : command_line.substr(blank), line,
      &error);
}

// The files that the patch files of |line| change; none of a patch file
// that cannot be read.
std::vector<PatchedFile> PatchedFiles(const PatchconLine& line) {
  std::vector<PatchedFile> files;
  const std::string folder =
      line.has_folder ? AsciiLower(line.folder) + "\\" : "";
  for (const std::string& patch : line.patches) {
    uint32_t open_error = 0;
    std::unique_ptr<deltaeng::SeamFileReader> reader =
        deltaeng::SeamFileReader::Open(patch, &open_error);
    deltaeng::PatchTable table;
    if (reader == nullptr || !deltaeng::ReadPatchTable(*reader, &table).ok())
      continue;
    for (const deltaeng::PatchEntry& entry : table.entries)
      files.push_back(PatchedFile{folder + AsciiLower(entry.path), patch});
  }
  return files;
}

// Runs nothing: says what would run, and lets patchcon check its patch.
// A patch that the check refuses fails in the run as well, with the same
// exit code, and changes nothing: that is the outcome handed back.
class PlanPrograms : public platform::Processes {
 public:
  PlanPrograms(Plan& plan, platform::Processes& real,
               const RecordingFiles& files)
      : plan_(plan), real_(real), files_(files) {}

  // The command that runs the programs from now on (lower case).
  void SetCommand(const std::string& name) { command_ = name; }

  bool RunAndWait(const std::string& program, const std::string& command_line,
                  uint32_t* exit_code) override {
    plan_.Say("  run " + command_line);
    bool exists = false;
    for (const std::string& candidate : platform::ProgramCandidates(program)) {
      const uint32_t attributes =
          platform::Files().GetFileAttributes(candidate);
      exists =
          exists || (attributes != platform::kInvalidFileAttributes &&
                     (attributes & platform::kFileAttributeDirectory) == 0);
    }
    if (!exists) {
      plan_.Say("  the program is missing: nothing runs");
      platform::SetLastError(platform::kErrorFileNotFound);
      return false;
    }
    *exit_code = 0;
    if (ProgramStem(program) != "patchcon") {
      unforeseen_.push_back(command_line);
      return true;
    }
    // The game's folder may have been renamed only in the recording.
    const std::string real_line = files_.RealNames(command_line);
    plan_.Say(real_line == command_line
                  ? "  patchcon -check says:"
                  : "  patchcon -check, on the folders' real names, says:");
    PatchconLine line;
    const bool understood = ReadRunLine(real_line, &line);
    // Without a folder, patchcon asks the player to confirm the one that
    // the registry names: the check takes it as confirmed.
    std::string check_line = real_line + " -check";
    if (understood && !line.has_folder && !line.yes) {
      plan_.Say(
          "  patchcon asks to confirm the folder that the registry names; "
          "the check takes it as confirmed (-yes)");
      check_line += " -yes";
    }
    uint32_t verdict = 0;
    if (!real_.RunAndWait(program, check_line, &verdict)) {
      const uint32_t error = platform::GetLastError();
      plan_.Say("  patchcon does not start (error " + std::to_string(error) +
                ")");
      platform::SetLastError(error);
      return false;
    }
    const std::vector<PatchedFile> files =
        understood ? PatchedFiles(line) : std::vector<PatchedFile>();
    if (verdict == 0) {
      plan_.Say("  the patch applies (patchcon -check: 0)");
      unforeseen_.push_back(command_line);
      for (const PatchedFile& file : files) patched_.emplace(file.key, file.patch);
      return true;
    }
    // The check read files that an earlier patch changes before this one
    // runs: a patch from the version that the earlier one makes fails its
    // check now and may apply in the run.
    for (const PatchedFile& file : files) {
      const auto earlier = patched_.find(file.key);
      if (earlier == patched_.end()) continue;
      plan_.Say("  patchcon -check: " +
                std::to_string(static_cast<int32_t>(verdict)) +
                ", on the files as they are before " + earlier->second +
                " changes them: how this run ends is not known");
      unforeseen_.push_back(command_line);
      return true;
    }
    plan_.Say("  the patch would fail (patchcon -check: " +
              std::to_string(static_cast<int32_t>(verdict)) + ": " +
              PatchconResult(verdict) + "), and patchcon would change nothing");
    if (command_ == "exec") {
      plan_.Say(
          "  [exec] goes on whatever the program ends with: the steps below "
          "run over the old files (write [execorstop] to stop here)");
    }
    *exit_code = verdict;
    return true;
  }

  const std::vector<std::string>& unforeseen() const { return unforeseen_; }

 private:
  Plan& plan_;
  platform::Processes& real_;
  const RecordingFiles& files_;
  std::string command_;
  std::vector<std::string> unforeseen_;
  // The files of the patches that are checked to apply, with the first
  // patch file that changes each.
  std::map<std::string, std::string> patched_;
};

// Installs the recording layers for its lifetime.
class RecordingPlatform {
 public:
  RecordingPlatform(Plan& plan, bool answer_yes)
      : files_(platform::BackendFiles(), plan),
        registry_(platform::BackendRegistry(), plan),
        dialog_(plan, answer_yes),
        programs_(plan, platform::BackendPrograms(), files_),
        scoped_files_(files_),
        previous_registry_(platform::SetLocalMachine(&registry_)),
        previous_dialog_(platform::SetDialogs(&dialog_)),
        previous_programs_(platform::SetPrograms(&programs_)) {}
  // This body runs before the members are destroyed, so the earlier layers are back while the
  // recording ones still exist. The files are left to scoped_files_.
  ~RecordingPlatform() {
    platform::SetLocalMachine(previous_registry_);
    platform::SetDialogs(previous_dialog_);
    platform::SetPrograms(previous_programs_);
  }
  // A copy would put the earlier layers back a second time.
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  PlanPrograms& programs() { return programs_; }

 private:
  // The order matters, as members are built from top to bottom: programs_ and scoped_files_ refer
  // to files_, and a layer must exist before it is installed.
  RecordingFiles files_;
  RecordingRegistry registry_;
  PlanDialog dialog_;
  PlanPrograms programs_;
  platform::ScopedFiles scoped_files_;
  platform::Registry* previous_registry_;
  platform::Dialog* previous_dialog_;
  platform::Processes* previous_programs_;
};

// Says the variables that changed since |before|.
void SayVariables(Plan& plan, std::map<std::string, std::string>* before) {
  const auto& now = updater::ScriptVariables.All();
  for (const auto& [name, value] : now) {
    const auto old = before->find(name);
    if (old != before->end() && old->second == value) continue;
    plan.Say("  %%" + name + "%% = \"" + value + "\"");
  }
  *before = now;
}

}  // namespace

int PreviewUpdate(const PreviewOptions& options, std::FILE* out) {
  Plan plan(out, options.utf8_output);
  std::string script;
  updater::ReadWholeFile("script.txt", script);
  plan.Say(
      "Preview of script.txt: nothing is changed; the plan in the order "
      "of the run:");
  std::string held;
  if (platform::RegistryHeld(&held)) {
    plan.Say("updater refuses to start: " + held);
    plan.Say("updater would end with exit code " +
             std::to_string(updater::kStopped) + ".");
    return updater::kStopped;
  }
  RecordingPlatform recording(plan, options.answer_yes);
  std::map<std::string, std::string> variables = updater::ScriptVariables.All();
  std::string last;
  bool testing = false;  // the last command tests the game: it passed
  const int code = updater::RunUpdate("", [&](const std::string& name,
                                              size_t position) {
    SayVariables(plan, &variables);
    if (testing) plan.Say("  passed");
    const updater::CommandEntry* entry = updater::FindCommandEntry(name);
    recording.programs().SetCommand(name);
    testing = entry != nullptr && (entry->line_list || name == "writetest");
    size_t line = 0;
    size_t column = 0;
    LineAndColumn(script, position, &line, &column);
    last = "line " + std::to_string(line) + " [" + name + "]";
    plan.Say(last + (entry == nullptr ? ": names no command, skipped" : ""));
  });
  SayVariables(plan, &variables);
  if (testing && code == updater::kCompleted) plan.Say("  passed");
  switch (code) {
    case updater::kCompleted:
      plan.Say("The script runs to its end.");
      break;
    case updater::kStopped:
      plan.Say(last.empty() ? std::string("The script does not open.")
                            : "The update stops at " + last + ".");
      break;
    case updater::kNotAllChanged:
      plan.Say("The script runs to its end, but files or values cannot be "
               "changed: its last box names them.");
      break;
    default:
      plan.Say("The messages do not load: nothing runs.");
      break;
  }
  const std::vector<std::string>& unforeseen =
      recording.programs().unforeseen();
  if (!unforeseen.empty()) {
    plan.Say(
        "Not foreseen: the programs were not run, so what they change "
        "and their effect on the steps after them is not known:");
    for (const std::string& command_line : unforeseen)
      plan.Say("  " + command_line);
  }
  plan.Say("updater would end with exit code " + std::to_string(code) +
           (unforeseen.empty() ? "."
                               : ", as far as can be told without the "
                                 "programs."));
  return code;
}

}  // namespace updatecheck
