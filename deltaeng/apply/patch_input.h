// Opens the patch that the command names: a file (asking for another name
// while it is missing), or standard input read through the callback.
#pragma once

#include <memory>
#include <string>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine_result.h"
#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// A patch of a run: its name as the command gives it, its file, its table.
struct OpenedPatch {
  std::string name;
  std::unique_ptr<Reader> file;
  PatchTable table;
};

// Sets *patch, or reports why not to the user and gives the result.
EngineResult OpenPatch(const std::string& name, Dialogue& dialogue,
                       std::unique_ptr<Reader>* patch);

}  // namespace deltaeng
