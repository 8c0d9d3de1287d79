#include <memory>
#include <string>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/command_tail.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/format/patch_reader.h"
#include "platform/file_system.h"
#include "platform/program_candidates.h"
#include "platform/win32_values.h"
#include "tools/updatecheck/names.h"
#include "tools/updatecheck/rules.h"
#include "updater/web/web_templates.h"

namespace updatecheck {
namespace {

// A path that names a file of the package: no token (so the text is known
// before the run) and relative (to the package folder, updater's current
// folder).
bool PackagePath(const std::string& path) {
  return !path.empty() && path.find("%%") == std::string::npos &&
         path.find(':') == std::string::npos && path[0] != '\\' &&
         path[0] != '/';
}

class PackageFolder {
 public:
  explicit PackageFolder(const std::string& folder)
      : prefix_(folder.empty() || folder.back() == '\\' || folder.back() == '/'
                    ? folder
                    : folder + "\\") {}

  std::string Path(const std::string& relative) const {
    return prefix_ + relative;
  }
  bool IsFile(const std::string& relative) const {
    const uint32_t attributes =
        platform::Files().GetFileAttributes(Path(relative));
    return attributes != platform::kInvalidFileAttributes &&
           (attributes & platform::kFileAttributeDirectory) == 0;
  }
  bool IsFolder(const std::string& relative) const {
    const uint32_t attributes =
        platform::Files().GetFileAttributes(Path(relative));
    return attributes != platform::kInvalidFileAttributes &&
           (attributes & platform::kFileAttributeDirectory) != 0;
  }
  // The names of the files (not folders) that |pattern| matches.
  std::vector<std::string> Files(const std::string& pattern) const {
    std::vector<std::string> names;
    platform::FileSystem& files = platform::Files();
    platform::FindData found;
    const platform::Handle search = files.FindFirstFile(Path(pattern), &found);
    if (search == platform::kInvalidHandle) return names;
    do {
      if ((found.attributes & platform::kFileAttributeDirectory) == 0)
        names.push_back(found.name);
    } while (files.FindNextFile(search, &found));
    files.FindClose(search);
    return names;
  }

 private:
  std::string prefix_;
};

void CheckCopySource(const CommandUse& use, const PackageFolder& package,
                     Findings* findings) {
  const Argument& source = use.arguments[0];
  if (!source.span.closed || !PackagePath(source.text)) return;
  if (source.text.back() == '*') {
    const size_t slash = source.text.rfind('\\');
    const std::string folder = slash == std::string::npos || slash == 0
                                   ? ""
                                   : source.text.substr(0, slash);
    if (!folder.empty() && !package.IsFolder(folder)) {
      findings->Error(source.span.begin,
                      "[copy] copies from the folder '" + folder +
                          "', which the package lacks: nothing is copied");
    } else if (package.Files(source.text).empty()) {
      findings->Warning(source.span.begin,
                        "'" + source.text +
                            "' matches no file of the package: [copy] "
                            "copies nothing");
    }
    return;
  }
  if (package.IsFile(source.text)) return;
  findings->Error(
      source.span.begin,
      "[copy] needs '" + source.text + "', which the package " +
          (package.IsFolder(source.text) ? "has as a folder" : "lacks") +
          ": the update stops here with message 5, after "
          "the commands before it have run");
}

void CheckPatchFile(const Argument& command, const std::string& patch,
                    const PackageFolder& package, Findings* findings) {
  if (!PackagePath(patch) || patch == "-") return;
  if (!package.IsFile(patch)) {
    findings->Error(command.span.begin, "patchcon needs the patch file '" +
                                            patch +
                                            "', which the package lacks");
    return;
  }
  uint32_t error = 0;
  std::unique_ptr<deltaeng::SeamFileReader> reader =
      deltaeng::SeamFileReader::Open(package.Path(patch), &error);
  if (reader == nullptr) {
    findings->Error(command.span.begin, "the patch file '" + patch +
                                            "' cannot be read (error " +
                                            std::to_string(error) + ")");
    return;
  }
  deltaeng::PatchTable table;
  const deltaeng::Status status = deltaeng::ReadPatchTable(*reader, &table);
  if (!status.ok()) {
    findings->Error(command.span.begin, "the patch file '" + patch +
                                            "' is damaged: " + status.message);
  }
}

void CheckProgram(const CommandUse& use, const PackageFolder& package,
                  Findings* findings) {
  const Argument& command = use.arguments[0];
  if (!command.span.closed || command.text.empty()) return;
  const size_t blank = command.text.find(' ');
  const std::string name = command.text.substr(0, blank);
  if (name.find("%%") != std::string::npos) return;
  if (!PackagePath(name)) {
    findings->Error(command.span.begin,
                    "[" + use.name +
                        "] runs programs of the package folder only: '" + name +
                        "' is looked for as a file below it");
    return;
  }
  std::string program;
  for (const std::string& candidate : platform::ProgramCandidates(name)) {
    if (package.IsFile(candidate)) {
      program = candidate;
      break;
    }
  }
  if (program.empty()) {
    const bool has_extension = platform::ProgramCandidates(name).size() == 1;
    std::string others;
    if (!has_extension) {
      for (const std::string& other : package.Files(name + ".*"))
        others += (others.empty() ? "'" : ", '") + other + "'";
    }
    findings->Error(
        command.span.begin,
        "[" + use.name + "] finds no program '" + name + "' in the package" +
            (others.empty()
                 ? std::string(": nothing runs")
                 : ": it has " + others +
                       ", but only .com, .exe, .bat and .cmd are tried"));
    return;
  }
  if (ProgramStem(program) != "patchcon") return;
  deltaeng::EngineOptions options;
  std::string error;
  const std::string tail =
      blank == std::string::npos ? "" : command.text.substr(blank);
  if (!deltaeng::ParseCommandTail(tail, &options, &error)) {
    findings->Error(command.span.begin,
                    "patchcon does not understand its command line: " + error);
    return;
  }
  CheckPatchFile(command, options.patch, package, findings);
}

void CheckWebTemplates(const CommandUse& use, const PackageFolder& package,
                       Findings* findings) {
  std::string missing;
  int count = 0;
  for (const std::string& source : updater::WebTemplateSources()) {
    const std::string relative =
        source.compare(0, 2, ".\\") == 0 ? source.substr(2) : source;
    if (package.IsFile(relative)) continue;
    if (count++ < 3)
      missing += (missing.empty() ? "'" : ", '") + relative + "'";
  }
  if (count == 0) return;
  findings->Error(use.position, "[patchweb] copies " + std::to_string(count) +
                                    (count == 1 ? " file" : " files") +
                                    " that the package lacks (" + missing +
                                    (count > 3 ? ", ..." : "") +
                                    "): the game keeps its old ones");
}

}  // namespace

void CheckPackageFiles(const std::vector<CommandUse>& uses,
                       const std::string& folder, Findings* findings) {
  const PackageFolder package(folder);
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr) continue;
    if (use.name == "copy" && !use.arguments.empty()) {
      CheckCopySource(use, package, findings);
    } else if ((use.name == "exec" || use.name == "execorstop") &&
               !use.arguments.empty()) {
      CheckProgram(use, package, findings);
    } else if (use.name == "patchweb") {
      CheckWebTemplates(use, package, findings);
    }
  }
}

}  // namespace updatecheck
