// Reads and checks the table of a patch file: its header, its hash, every
// field and every data range. Anything that breaks FORMAT.md gives
// Fault::kDamaged (or kUnsupported for another version), never a read
// outside the file. Whether a path is safe is checked by entry_path.h.
#pragma once

#include "deltaeng/byte_io.h"
#include "deltaeng/patch_format.h"
#include "deltaeng/status.h"

namespace deltaeng {

Status ReadPatchTable(Reader& file, PatchTable* table);

}  // namespace deltaeng
