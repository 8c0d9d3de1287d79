// The room that a run needs on the disk of the install folder, checked
// before anything changes: each new version is built beside its old one,
// so the disk must hold the new versions to build and the journal on top
// of what it holds now.
#pragma once

#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/transaction.h"

namespace deltaeng {

// After the survey and the helper names: refuses with kResultNoRoom,
// and the sizes needed and free, when the disk has too little room.
EngineResult CheckRoom(Transaction& t);

}  // namespace deltaeng
