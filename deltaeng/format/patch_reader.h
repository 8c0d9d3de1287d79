// Reads and checks the table of a patch file: its header, its hash, every
// field and every data range. Anything that breaks FORMAT.md gives
// Fault::kDamaged (or kUnsupported for another version), never a read
// outside the file. Whether a path is safe is checked by entry_path.h.
#pragma once

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/status.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

Status ReadPatchTable(Reader& file, PatchTable* table);

}  // namespace deltaeng
