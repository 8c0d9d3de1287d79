#include <string>
#include <vector>

#include "platform/program_candidates.h"
#include "tools/updatecheck/package_folder.h"
#include "tools/updatecheck/rules.h"
#include "updater/web/web_templates.h"

namespace updatecheck {
namespace {

// Expects at least one argument, which CheckPackageFiles tests. A source ending in '*' is checked
// as a pattern, another one as a single file.
void CheckCopySource(const CommandUse& use, const PackageFolder& package,
                     Findings* findings) {
  const Argument& source = use.arguments[0];
  if (!source.span.closed || !PackagePath(source.text)) return;
  if (source.text.back() == '*') {
    // "data\*" gives the folder "data"; a plain "*" has no folder, so only its matches are looked
    // at.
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
  // Without a '*' the source must be a file: a folder of that name is an error too, and the
  // message tells the two cases apart.
  if (package.IsFile(source.text)) return;
  findings->Error(
      source.span.begin,
      "[copy] needs '" + source.text + "', which the package " +
          (package.IsFolder(source.text) ? "has as a folder" : "lacks") +
          ": the update stops here with message 5, after "
          "the commands before it have run");
}

void CheckProgram(const CommandUse& use, const PackageFolder& package,
                  Findings* findings) {
  const Argument& command = use.arguments[0];
  if (!command.span.closed || command.text.empty()) return;
  const size_t blank = command.text.find(' ');
  const std::string name = command.text.substr(0, blank);
  // updater ends the name at a blank only: a tab leaves the arguments in it.
  const size_t tab = name.find('\t');
  if (tab != std::string::npos) {
    findings->Error(command.span.begin + tab,
                    "a tab does not end the program's name, which runs to the "
                    "first blank: [" +
                        use.name +
                        "] finds no program, and nothing runs; write a blank "
                        "after '" +
                        name.substr(0, tab) + "'");
    return;
  }
  if (name.find("%%") != std::string::npos) return;
  if (!PackagePath(name)) {
    findings->Error(command.span.begin,
                    "[" + use.name +
                        "] runs programs of the package folder only: '" + name +
                        "' is looked for as a file below it");
    return;
  }
  if (package.Programs(name).empty()) {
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
  }
}

// Makes one finding at the command for all missing templates, instead of one for each.
void CheckWebTemplates(const CommandUse& use, const PackageFolder& package,
                       Findings* findings) {
  std::string missing;
  int count = 0;
  for (const std::string& source : updater::WebTemplateSources()) {
    // ".\web\a.htm" is looked up as "web\a.htm", which is also how the message names it.
    const std::string relative =
        source.compare(0, 2, ".\\") == 0 ? source.substr(2) : source;
    if (package.IsFile(relative)) continue;
    // The count goes on past three while the names stop there: five missing files give "5 files",
    // three names and ", ...".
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
    // Uses without a command entry are skipped, because the run skips them as well.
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
