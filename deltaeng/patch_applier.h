// Applies a patch to an install folder, all or nothing:
//  1. refuses every unsafe path before touching anything;
//  2. looks at every file: old version, new version, or neither;
//  3. builds each new file next to its target under a temporary name and
//     checks its size and hash;
//  4. moves each old file aside and each new one into place, by renames;
//  5. sends the file lines, then removes the old files.
// A failure or an abort before step 5 ends undoes what was done: the
// files are as they were and no temporary file is left.
#pragma once

#include <string>

#include "deltaeng/byte_io.h"
#include "deltaeng/dialogue.h"
#include "deltaeng/engine_result.h"
#include "deltaeng/patch_format.h"

namespace deltaeng {

// |check_only|: stops after step 2 and says what the patch would do.
EngineResult ApplyPatch(const PatchTable& table, Reader& patch,
                        const std::string& folder, bool check_only,
                        Dialogue& dialogue);

}  // namespace deltaeng
