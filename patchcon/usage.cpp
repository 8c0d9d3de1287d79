#include "patchcon/usage.h"

#include <string>

namespace patchcon {

bool AsksForHelp(const char* tail) {
  std::string word;
  bool quoted = false;
  for (const char* c = tail;; ++c) {
    if (*c == '"') {
      quoted = !quoted;
    } else if (*c == '\0' || (!quoted && (*c == ' ' || *c == '\t'))) {
      if (word == "--help" || word == "-h" || word == "/?") return true;
      word.clear();
      if (*c == '\0') return false;
    } else {
      word += *c;
    }
  }
}

const char* UsageText() {
  return "Usage: patchcon [PATCH [FOLDER]] [-yes] [-check]\n"
         "Applies the patch file PATCH to the game installed in FOLDER.\n"
         "\n"
         "  PATCH   the patch file (default: patch); - reads it from standard input\n"
         "  FOLDER  the install folder (default: the folder that the patch's registry\n"
         "          value names, after asking; else the folder that you enter)\n"
         "  -yes    take the install folder from the registry without asking; when\n"
         "          the value is missing, end with exit code 4\n"
         "  -check  check the patch and the files, change nothing\n"
         "  --help, -h, /?  this text\n"
         "Names with blanks go in double quotes.\n"
         "\n"
         "Each file gets a line SOURCE -> TARGET (SRB), or SOURCE -> NULL (SRB) for a\n"
         "file that the patch deletes. A capital letter is a flag that is set:\n"
         "S the file was already up to date, R this run replaced, added or deleted\n"
         "it, B it is in use and is replaced when Windows starts next.\n"
         "\n"
         "Exit codes: 0 done (or nothing to do); 1 wrong command line; 2 the patch\n"
         "file cannot be read; 3 the patch file is damaged; 4 the install folder was\n"
         "not found; 5 a file is neither the old nor the new version; 6 a path leads\n"
         "outside the install folder; 7 a file could not be built or replaced, told\n"
         "more precisely where the reason is known: 71 a file is in use, 72 a file\n"
         "is read-only, 73 the disk is full; 8 ended at one of its questions; -3\n"
         "(253 to a Linux shell) ended by the user with Ctrl+C or by closing the\n"
         "console. Whenever it is not 0 or 3010, the files are as they were.\n"
         "3010: done, but files in use (B) get their new version when Windows\n"
         "starts next: the computer must be restarted to finish.\n";
}

}  // namespace patchcon
