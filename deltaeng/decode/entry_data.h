// Turns the data of a delta or add entry into the entry's new file, by the
// entry's method: what the applier and the fuzz target share.
#pragma once

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/status.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// Writes the new file of |entry| to |out| from its |data|; |old_file| is
// the file that a delta changes (an add entry does not read it), read
// through a block cache, so that memory stays bounded whatever its size.
Status DecodeEntryData(const PatchEntry& entry, Reader& data, Reader& old_file,
                       Writer& out);

}  // namespace deltaeng
