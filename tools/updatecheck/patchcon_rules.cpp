#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "deltaeng/apply/seam_files.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/format/patch_reader.h"
#include "tools/updatecheck/names.h"
#include "tools/updatecheck/package_folder.h"
#include "tools/updatecheck/patchcon_line.h"
#include "tools/updatecheck/rules.h"
#include "tools/updatecheck/token_rules.h"

namespace updatecheck {
namespace {

// Checks the patch file |patch| of the package; its table, when it reads,
// goes to |table|.
void CheckPatchFile(const Argument& command, const std::string& patch,
                    const PackageFolder& package, Findings* findings,
                    deltaeng::PatchTable* table) {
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
  const deltaeng::Status status = deltaeng::ReadPatchTable(*reader, table);
  if (!status.ok()) {
    findings->Error(command.span.begin, "the patch file '" + patch +
                                            "' is damaged: " + status.message);
  }
}

// Tokens outside double quotes whose value may hold a blank: patchcon
// would cut the name at that blank.
void CheckQuotedTokens(const Argument& command,
                       const std::set<std::string>& blank_free,
                       Findings* findings) {
  const std::string& text = command.text;
  for (const Token& token : TokensOf(text)) {
    size_t quotes = 0;
    for (size_t i = 0; i < token.offset; ++i) quotes += text[i] == '"';
    if (quotes % 2 == 1 || blank_free.count(token.name) != 0) continue;
    const std::string shown = "%%" + token.name + "%%";
    findings->Error(command.span.begin + token.offset,
                    shown +
                        " stands outside double quotes on patchcon's "
                        "command line: a blank in its value (as in "
                        "C:\\Program Files) splits it into two names, and "
                        "patchcon refuses the line or takes the wrong folder; "
                        "write \"" +
                        shown + "\"");
  }
}

// The engine library that the patchcon program |program| of the package
// loads, beside it: empty for a program that loads none (a batch file).
std::string EngineLibrary(const std::string& program) {
  const size_t slash = program.find_last_of("\\/");
  const std::string folder =
      slash == std::string::npos ? "" : program.substr(0, slash + 1);
  const std::string name = AsciiLower(program.substr(folder.size()));
  const size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  if (extension == ".exe" || extension == ".com") return folder + "DELTAENG.dll";
  if (extension.empty()) return folder + "libDELTAENG.so";
  return "";
}

}  // namespace

bool RunsPatchcon(const CommandUse& use) {
  if (use.entry == nullptr ||
      (use.name != "exec" && use.name != "execorstop") ||
      use.arguments.empty() || !use.arguments[0].span.closed)
    return false;
  const std::string& command = use.arguments[0].text;
  return ProgramStem(command.substr(0, command.find(' '))) == "patchcon";
}

void CheckPatchconRuns(const std::vector<CommandUse>& uses,
                       const std::string& folder, Findings* findings) {
  const PackageFolder package(folder);
  const std::set<std::string> blank_free = BlankFreeVariables(uses);
  std::set<std::string> libraries_reported;
  std::vector<std::string> patches;  // of every run so far, as written
  std::string folder_word;           // of the first run that names one
  // The files of the runs so far, in lower case, with the patch file that
  // changes each first.
  std::map<std::string, std::string> changed;
  for (const CommandUse& use : uses) {
    if (!RunsPatchcon(use)) continue;
    const Argument& command = use.arguments[0];
    const std::string name = command.text.substr(0, command.text.find(' '));
    if (use.name == "exec") {
      findings->Error(use.position,
                      "[exec] goes on when patchcon fails: the update would "
                      "run on and record the new version over old files; "
                      "write [execorstop], which stops it there and tells "
                      "the player why");
    }
    CheckQuotedTokens(command, blank_free, findings);
    if (PackagePath(name)) {
      for (const std::string& program : package.Programs(name)) {
        const std::string library = EngineLibrary(program);
        if (library.empty() || package.IsFile(library) ||
            !libraries_reported.insert(library).second)
          continue;
        const bool windows = library.size() >= 4 &&
                             library.compare(library.size() - 4, 4, ".dll") == 0;
        findings->Error(
            command.span.begin,
            program + " needs " + library +
                " beside it, which the package lacks: " + program +
                " does not start (exit code " +
                (windows ? "-1073741515" : "127") +
                "), and every player's update fails");
      }
    }
    PatchconLine line;
    std::string error;
    if (!ReadPatchconLine(command.text, &line, &error)) {
      findings->Error(command.span.begin,
                      "patchcon does not understand its command line: " +
                          error);
      continue;
    }
    if (!line.has_folder && !line.yes) {
      findings->Warning(command.span.begin,
                        "patchcon gets no install folder: it asks the player "
                        "on its console to confirm the folder that the "
                        "registry names, or to type one; give it the folder: "
                        "[" + use.name + "] '" + command.text +
                            " \"%%GAME_PATH%%\"'");
    }
    // A file that an earlier run changes: this patch expects its version.
    std::string in_turn;
    std::string in_turn_patch;
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& patch : line.patches) {
      deltaeng::PatchTable table;
      CheckPatchFile(command, patch, package, findings, &table);
      for (const deltaeng::PatchEntry& entry : table.entries) {
        const std::string key = AsciiLower(entry.path);
        const auto earlier = changed.find(key);
        if (in_turn.empty() && earlier != changed.end()) {
          in_turn = entry.path;
          in_turn_patch = earlier->second;
        }
        files.emplace_back(key, patch);
      }
    }
    changed.insert(files.begin(), files.end());
    const bool again = !patches.empty();
    patches.insert(patches.end(), line.patches.begin(), line.patches.end());
    if (folder_word.empty() && line.has_folder) folder_word = line.folder;
    if (!again) continue;
    if (!in_turn.empty()) {
      findings->Warning(use.position,
                        "patchcon runs again here, on " + in_turn + ", which " +
                            in_turn_patch +
                            " changes first: when a later run fails, the game "
                            "keeps what the runs before it changed, half "
                            "updated, and one run of both would find the file "
                            "in neither of this patch's versions; make one "
                            "patch from the version that the game has to the "
                            "newest with patchbuild");
      continue;
    }
    std::string together;
    for (const std::string& patch : patches) together += "\"" + patch + "\" ";
    together += folder_word.empty() ? "-yes" : "\"" + folder_word + "\"";
    findings->Warning(use.position,
                      "patchcon runs again here: when a later run fails, the "
                      "game keeps what the runs before it changed, half "
                      "updated; run the patches as one, which changes "
                      "nothing unless every file of every patch fits: "
                      "[execorstop] 'patchcon " +
                          together + "'");
  }
}

}  // namespace updatecheck
