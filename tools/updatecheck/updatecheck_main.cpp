// updatecheck: checks an update package before it ships, as a compiler
// checks a program: its script read as updater reads it, its messages and
// the files that its commands need.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/strings/tool_files.h"
#include "tools/updatecheck/finding.h"
#include "tools/updatecheck/package_messages.h"
#include "tools/updatecheck/preview_command.h"
#include "tools/updatecheck/script_check.h"

namespace {

// The exit codes of a package check; kErrors also answers a wrong command line.
constexpr int kClean = 0;
constexpr int kWarningsOnly = 1;  // with --strict
constexpr int kErrors = 2;

const char kUsage[] =
    "usage: updatecheck [--strict] PACKAGE_FOLDER\n"
    "       updatecheck --preview PREFIX [PACKAGE_FOLDER] [--answer yes|no]\n"
    "\n"
    "Checks the update package in PACKAGE_FOLDER: reads its script.txt as\n"
    "updater does and reports, as FILE:LINE:COLUMN: error|warning: TEXT with\n"
    "the line and a caret, what would make the update do something else than\n"
    "written: unknown commands, arguments that run into other commands, lists\n"
    "that leave their line, tokens never set, messages missing from\n"
    "Strings.iff or not in their language's code page, package files that\n"
    "copy, exec and patchweb need, damaged patch files, the order of the\n"
    "commands, and what would fail every player: patchcon run by exec, a\n"
    "folder outside double quotes on its line, patchcon without its engine\n"
    "library, patches run one after the other, programs of the game changed\n"
    "without a writetest.\n"
    "\n"
    "  --strict  warnings count as failures (exit code 1)\n"
    "  --help    this text\n"
    "\n"
    "Exit code: 0 clean (or warnings only), 1 warnings only with --strict,\n"
    "2 errors.\n"
    "\n"
    "--preview (Linux) runs script.txt of PACKAGE_FOLDER (default: the\n"
    "current folder) with updater's own interpreter against the Wine prefix\n"
    "PREFIX, reading its files and registry but changing nothing, and\n"
    "prints the plan in order: values read, boxes shown, files added,\n"
    "replaced and removed, folders made, registry values written, programs\n"
    "that would run (patchcon checks its patch files with -check; a patch\n"
    "that it refuses stops execorstop, as in the run). --answer gives the\n"
    "answer to [begin]'s question (default yes). It ends with the exit code\n"
    "that updater would end with, as far as a run without the programs can\n"
    "tell.\n";

// Joins with a backslash unless the folder already ends in a separator: "Pkg" gives
// "Pkg\script.txt", "Pkg/" gives "Pkg/script.txt". The empty folder has to be handled first, since
// back() may not be called on an empty string.
std::string InFolder(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

}  // namespace

int main(int argc, char** argv) {
  bool strict = false;
  bool preview = false;
  bool answer_yes = true;
  bool answered = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return kClean;
    }
    if (std::strcmp(argv[i], "--preview") == 0) {
      preview = true;
    } else if (std::strcmp(argv[i], "--answer") == 0) {
      const char* answer = i + 1 < argc ? argv[++i] : "";
      if (std::strcmp(answer, "yes") != 0 && std::strcmp(answer, "no") != 0) {
        std::fprintf(stderr,
                     "updatecheck: --answer takes yes or no, not '%s'\n\n%s",
                     answer, kUsage);
        return kErrors;
      }
      answer_yes = std::strcmp(answer, "yes") == 0;
      answered = true;
    } else if (std::strcmp(argv[i], "--strict") == 0) {
      strict = true;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "updatecheck: unknown option %s\n\n%s", argv[i],
                   kUsage);
      return kErrors;
    } else {
      operands.push_back(argv[i]);
    }
  }
  if (answered && !preview) {
    std::fprintf(stderr,
                 "updatecheck: --answer goes with --preview, which answers "
                 "[begin]'s question\n\n%s",
                 kUsage);
    return kErrors;
  }
  if (preview && (operands.empty() || operands.size() > 2)) {
    std::fprintf(stderr,
                 "updatecheck: name a prefix, and the package folder when it "
                 "is not the current one\n\n%s",
                 kUsage);
    return kErrors;
  }
  if (preview) {
    return updatecheck::PreviewCommand(
        operands[0], operands.size() == 2 ? operands[1] : "", answer_yes);
  }
  if (operands.size() != 1) {
    std::fprintf(stderr, "updatecheck: name one package folder\n\n%s",
                 kUsage);
    return kErrors;
  }
  const std::string folder = operands[0];

  updatecheck::Findings findings;
  std::string script;
  std::string problem;
  const bool have_script = strings_tool::ReadWholeFile(
      InFolder(folder, "script.txt"), &script, &problem);
  if (!have_script) {
    findings.FileError("script.txt",
                       "the package has no script to run: " + problem);
  }
  strings_tool::MessageSet messages;
  updatecheck::PackageContext package;
  package.folder = folder;
  if (updatecheck::ReadPackageMessages(InFolder(folder, "Strings.iff"),
                                       &messages, &problem)) {
    package.messages = &messages;
    updatecheck::CheckMessageTexts(messages, &findings);
  } else {
    findings.FileError("Strings.iff",
                       "updater cannot load the package's messages and stops "
                       "at once with exit code 6: " +
                           problem);
  }
  if (have_script) updatecheck::CheckScript(script, package, &findings);
  const std::string report =
      updatecheck::FormatFindings("script.txt", script, findings);
  std::fputs(report.c_str(), stdout);
  std::printf("%s: %s\n", folder.c_str(),
              updatecheck::Summary(findings).c_str());
  if (findings.errors() > 0) return kErrors;
  if (strict && findings.warnings() > 0) return kWarningsOnly;
  return kClean;
}
