#include <string>
#include <vector>

#include "tools/updatecheck/names.h"
#include "tools/updatecheck/package_folder.h"
#include "tools/updatecheck/rules.h"

namespace updatecheck {
namespace {

// Whether the game holds the file |path| open while it runs: its programs
// and libraries, which a running game's process has mapped.
bool HeldByTheGame(const std::string& path) {
  const std::string name = AsciiLower(path);
  for (const char* extension : {".exe", ".dll"}) {
    const size_t size = std::char_traits<char>::length(extension);
    if (name.size() > size &&
        name.compare(name.size() - size, size, extension) == 0)
      return true;
  }
  return false;
}

struct Target {
  std::string path;  // as the script writes it, tokens unexpanded
  size_t position;
};

// The files that |use| replaces or deletes in the game: the destination of
// a one-file copy, each file of a pattern copy, the file of a del.
std::vector<Target> TargetsOf(const CommandUse& use,
                              const PackageFolder& package) {
  std::vector<Target> targets;
  if (use.name == "del" && !use.arguments.empty()) {
    targets.push_back({use.arguments[0].text, use.arguments[0].span.begin});
  } else if (use.name == "copy" && use.arguments.size() == 2) {
    const Argument& source = use.arguments[0];
    const Argument& destination = use.arguments[1];
    if (source.text.empty() || source.text.back() != '*') {
      targets.push_back({destination.text, destination.span.begin});
    } else if (PackagePath(source.text)) {
      for (const std::string& name : package.Files(source.text))
        targets.push_back(
            {destination.text + "\\" + name, destination.span.begin});
    }
  }
  return targets;
}

}  // namespace

void CheckWriteTests(const std::vector<CommandUse>& uses,
                     const std::string& folder, Findings* findings) {
  const PackageFolder package(folder);
  std::vector<std::string> tested;  // by earlier [writetest]s, lower case
  for (const CommandUse& use : uses) {
    if (use.entry == nullptr) continue;
    if (use.name == "writetest" && !use.arguments.empty()) {
      tested.push_back(AsciiLower(use.arguments[0].text));
      continue;
    }
    for (const Target& target : TargetsOf(use, package)) {
      if (!HeldByTheGame(target.path)) continue;
      bool guarded = false;
      for (const std::string& path : tested)
        guarded = guarded || path == AsciiLower(target.path);
      if (guarded) continue;
      findings->Warning(
          target.position,
          "[" + use.name + "] " +
              (use.name == "del" ? "deletes '" : "replaces '") + target.path +
              "', which the game holds open while it runs: then it fails "
              "without a word and the update goes on; where the game has it, "
              "stop first with [writetest] '" +
              target.path + "' after [begin]");
    }
  }
}

}  // namespace updatecheck
