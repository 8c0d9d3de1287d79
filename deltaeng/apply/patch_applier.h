// Applies one or more patches to an install folder as one run, all or
// nothing:
//  0. takes the folder's lock (run_lock.h), then finishes a run that was
//     stopped before its end (recovery.h);
//  1. refuses every unsafe path, and two patches that name one file in
//     different ways, before touching anything;
//  2. looks at every file: old version, new version, or neither; and
//     whether the disk has room for the new versions (disk_room.h);
//  3. writes and flushes the journal (journal.h), then builds each new
//     file next to its target under a helper name, flushes it and checks
//     its size and hash;
//  4. keeps each old file under a second name and moves each new one over
//     its target in one step, on disk before the next;
//  5. sends the file lines, then removes the old files, the folders that
//     the deleted files leave empty, and the journal.
// A failure (running out of memory too) or an abort before step 5 ends
// undoes what was done: the files are as they were and no helper file is
// left. A kill or a power
// loss at any moment leaves every file old or new, and the journal with
// which the next run finishes the work.
#pragma once

#include <string>
#include <vector>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/patch_input.h"

namespace deltaeng {

// |check_only|: stops after step 2 and says what the patches would do to
// each file, after the recovery of a stopped run that waits.
EngineResult ApplyPatches(const std::vector<OpenedPatch>& patches,
                          const std::string& folder, bool check_only,
                          Dialogue& dialogue);

}  // namespace deltaeng
