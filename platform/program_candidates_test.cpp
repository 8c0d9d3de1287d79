/*
 * Checks the candidate list, order included, for names with and without a dot in their last
 * component.
 */
#include "platform/program_candidates.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Files = std::vector<std::string>;

TEST(ProgramCandidates, ExtensionsOnlyForALastNameWithoutOne) {
  struct Case {
    std::string program;
    Files candidates;
  };
  // "C:\pkg.1\run" and "a/b.c/run" have dots only in a folder, so they get all five candidates.
  // "D:run" shows that a colon ends the folder part, and "name." that a bare trailing dot already
  // counts as an extension.
  const Case cases[] = {
      {"C:\\pkg\\patchcon",
       {"C:\\pkg\\patchcon.com", "C:\\pkg\\patchcon.exe", "C:\\pkg\\patchcon.bat",
        "C:\\pkg\\patchcon.cmd", "C:\\pkg\\patchcon"}},
      {"C:\\pkg.1\\run",
       {"C:\\pkg.1\\run.com", "C:\\pkg.1\\run.exe", "C:\\pkg.1\\run.bat",
        "C:\\pkg.1\\run.cmd", "C:\\pkg.1\\run"}},
      {"a/b.c/run", {"a/b.c/run.com", "a/b.c/run.exe", "a/b.c/run.bat",
                     "a/b.c/run.cmd", "a/b.c/run"}},
      {"D:run", {"D:run.com", "D:run.exe", "D:run.bat", "D:run.cmd", "D:run"}},
      {"C:\\pkg\\patchcon.exe", {"C:\\pkg\\patchcon.exe"}},
      {"setup.bat", {"setup.bat"}},
      {"C:\\pkg\\name.", {"C:\\pkg\\name."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(c.candidates, ProgramCandidates(c.program));
  }
}

}  // namespace
}  // namespace platform
