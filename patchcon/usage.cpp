#include "patchcon/usage.h"

#include <string>

namespace patchcon {

// Quote marks toggle a state and are dropped from the word, so "-h" in quotes still matches, while
// a blank between quotes joins the word instead of ending it.
bool AsksForHelp(const char* tail) {
  std::string word;
  bool quoted = false;
  // The loop has no condition of its own: it ends at a match or at the terminator, so the tail
  // must be a non-null, terminated string.
  for (const char* c = tail;; ++c) {
    if (*c == '"') {
      quoted = !quoted;
    } else if (*c == '\0' || (!quoted && (*c == ' ' || *c == '\t'))) {
      // The terminator comes through here too, so the last word is compared before the scan gives
      // up. Repeated blanks give empty words, which match nothing.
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
         "       patchcon PATCH PATCH... FOLDER [-check]\n"
         "Applies the patch file PATCH to the game installed in FOLDER. Several patch\n"
         "files are applied as one run: every file of every patch is checked before\n"
         "any changes, and all of them are applied or none.\n"
         "\n"
         "  PATCH   the patch file (default: patch); - reads it from standard input\n"
         "  FOLDER  the install folder (default: the folder that the patch's registry\n"
         "          value names, after asking; else the folder that you enter); with\n"
         "          several patch files it must be given, as the last name\n"
         "  -yes    take the install folder from the registry without asking; when\n"
         "          the value is missing, end with exit code 4\n"
         "  -check  check the patches and every file, say what would become of each,\n"
         "          change nothing\n"
         "  --help, -h, /?  this text\n"
         "Names with blanks go in double quotes.\n"
         "\n"
         "Each file gets a line SOURCE -> TARGET (SRB), or SOURCE -> NULL (SRB) for a\n"
         "file that the patch deletes. A capital letter is a flag that is set:\n"
         "S the file was already up to date, R this run replaced, added or deleted\n"
         "it, B it is in use and is replaced when Windows starts next.\n"
         "\n"
         "Exit codes: 0 done (or nothing to do); 1 wrong command line; 2 a patch\n"
         "file cannot be read; 3 a patch file is damaged, or two patches name one\n"
         "file differently; 4 the install folder was not found; 5 a file is neither\n"
         "the old nor the new version, or a file that the patch keeps is missing or\n"
         "changed; 6 a path leads outside the install folder; 71 a file is in use,\n"
         "or another patch run holds the game (it is waited for a few seconds\n"
         "first); 72 a file is read-only; 73 the disk is full or has too little\n"
         "room; 7 a file could not be built or replaced for another reason; 8\n"
         "ended at one of its questions; -3 (253 to a Linux shell) ended by the\n"
         "user with Ctrl+C or by closing the console. Whenever it is not 0 or\n"
         "3010, the files are as they were.\n"
         "3010: done, but files in use (B) get their new version when Windows\n"
         "starts next: the computer must be restarted to finish.\n";
}

}  // namespace patchcon
