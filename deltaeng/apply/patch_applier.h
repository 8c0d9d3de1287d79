// Applies a patch to an install folder, all or nothing:
//  0. finishes a run that was stopped before its end (recovery.h);
//  1. refuses every unsafe path before touching anything;
//  2. looks at every file: old version, new version, or neither;
//  3. writes and flushes the journal (journal.h), then builds each new
//     file next to its target under a helper name, flushes it and checks
//     its size and hash;
//  4. keeps each old file under a second name and moves each new one over
//     its target in one step, on disk before the next;
//  5. sends the file lines, then removes the old files and the journal.
// A failure or an abort before step 5 ends undoes what was done: the
// files are as they were and no helper file is left. A kill or a power
// loss at any moment leaves every file old or new, and the journal with
// which the next run finishes the work.
#pragma once

#include <string>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"
#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// |check_only|: stops after step 2 and says what the patch would do.
EngineResult ApplyPatch(const PatchTable& table, Reader& patch,
                        const std::string& folder, bool check_only,
                        Dialogue& dialogue);

}  // namespace deltaeng
