// The steps of a run that change the install folder once its new files
// are built: the commit, which moves them over their targets; the undo,
// which puts everything back after a failure or an abort; and the end of
// a run that succeeded, which removes the old versions and the journal.
#pragma once

#include "deltaeng/apply/engine_result.h"
#include "deltaeng/apply/transaction.h"

namespace deltaeng {

// Each name holds the old or the new version at every moment. Every old
// version to replace gets a second name first; then the new versions,
// those second names and the folders made reach the disk in one flush.
// From there on a stop at any moment leaves each file's new version on
// disk under its own name or its helper's, and its old version under
// its own name or its second one: the moves that follow need no flush
// each, only one at the end, before the journal goes.
EngineResult Commit(Transaction& t);

// Puts every file back as it was and removes what the patch made. When a
// step fails the journal stays, and the next run finishes the work.
void Undo(Transaction& t);

// Removes the old versions and the folders that deleted files left
// empty, then the journal.
void RemoveBackups(Transaction& t);

}  // namespace deltaeng
