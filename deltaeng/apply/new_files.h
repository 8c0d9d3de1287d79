// The steps of a run that make its new files, once the survey found what
// changes: each file to change gets its helper names, the journal records
// them, and each new file is built next to its target.
#pragma once

#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/transaction.h"
#include "deltaeng/format/journal.h"

namespace deltaeng {

// Chooses the helper names of every file to change, free on disk and
// among each other, before the journal records them.
EngineResult NameHelpers(Transaction& t);

// The journal of the files to change, once their helpers are named.
Journal JournalOf(const Transaction& t);

// Writes and flushes the journal of the files to change.
EngineResult StartJournal(Transaction& t);

// Builds each new file under its helper name, with the folders it needs,
// and checks its size and hash. The files and folders are not flushed:
// the commit flushes them all at once.
EngineResult BuildNewFiles(Transaction& t);

}  // namespace deltaeng
