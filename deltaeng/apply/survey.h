// The first steps of a run, before anything is touched: every path of the
// patch is refused when it is unsafe, then every file is looked at: the
// old version, the new one, or neither, and whether it may be replaced now
// or only at the next start.
#pragma once

#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/transaction.h"

namespace deltaeng {

EngineResult Survey(Transaction& t);

// The number of |e|, an entry of |p|'s patch, in its table, from 1.
size_t EntryNumber(const Plan& p, const PatchEntry& e);

}  // namespace deltaeng
