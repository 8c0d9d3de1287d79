#include "patchcon/exit_code.h"

#include <gtest/gtest.h>

#include <vector>

namespace patchcon {
namespace {

// The engine's texts of a run, then its result, give the exit code.
TEST(ExitCodeTest, FileFailuresAndRestartsAreToldPrecisely) {
  const struct {
    std::vector<const char*> texts;
    int32_t result;
    int32_t exit_code;
  } cases[] = {
      {{"Error: C:\\G\\a.dat is in use; close the program that uses it and try again.\n"}, 7, 71},
      {{"Error: C:\\G\\a.dat is in use and cannot be replaced: the file is in use by another program (error 32).\n"}, 7, 71},
      {{"Error: C:\\G\\a.dat cannot be replaced: the file is in use by another program (error 32).\n"}, 7, 71},
      {{"Error: C:\\G\\a.dat is read-only; clear its read-only attribute and try again.\n"}, 7, 72},
      {{"Error: the new version of C:\\G\\a.dat cannot be written: the disk is full (error 112).\n"}, 7, 73},
      // The first failure ended the patch; what undoing it said comes after.
      {{"Error: the new version of C:\\G\\a.dat cannot be written: the disk is full (error 112).\n",
        "Error: C:\\G\\b.dat is in use; close the program that uses it and try again.\n"}, 7, 73},
      {{"Error: the folder of C:\\G\\a\\b.dat cannot be made: access is denied (error 5).\n"}, 7, 7},
      // Only the engine's errors count, and only for result 7.
      {{"Patching C:\\Games\\in use (error 32)\n"}, 7, 7},
      {{"Error: C:\\G\\a.dat is read-only; clear its read-only attribute and try again.\n"}, 5, 5},
      {{}, 0, 0},
  };
  for (const auto& c : cases) {
    ResetNotes();
    for (const char* text : c.texts) NoteEngineText(text);
    EXPECT_EQ(ExitCodeFor(c.result), c.exit_code) << (c.texts.empty() ? "" : c.texts[0]);
  }
  ResetNotes();
  NoteRebootNotice();
  EXPECT_EQ(ExitCodeFor(0), 3010);
  EXPECT_EQ(ExitCodeFor(8), 8);  // a later failure undid the patch
  ResetNotes();
}

}  // namespace
}  // namespace patchcon
