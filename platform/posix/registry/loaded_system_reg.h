// system.reg files as parsed, with the changes of their journals
// (reg_journal.h) made, kept while the files on disk stay the same: a
// prefix's file runs to megabytes, and every registry call looks at it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/posix/registry/reg_journal.h"
#include "platform/posix/registry/system_reg.h"

namespace platform {

// The registry of the file at |path| as it stands now: the file as parsed,
// or a registry without keys when there is no file, with the changes of its
// journal made. Null when the file or the journal cannot be read or is
// malformed. The file counts as the same while its device, inode, size and
// time of change are, and so does the journal.
std::shared_ptr<const SystemReg> LoadSystemReg(const std::string& path);

// Makes |change| in the registry of |path| and appends it to the journal,
// flushed to disk before this returns: a change costs the writing of its
// record, and the file itself is written only by FoldSystemRegJournal.
// Returns ApplyRegChange's error, kErrorRegistryCorrupt for a file or
// journal that cannot be read or is malformed, or the error of writing the
// journal (errno then says why). A journal grown past a few tens of KiB is
// folded into the file at once.
// Callers hold the prefix's lock against other writers.
uint32_t ChangeSystemReg(const std::string& path, const RegChange& change);

// Writes the registry of |path| with the changes of its journal into the
// file, in one replacement (replace_file.h), then removes the journal.
// kErrorSuccess also when there is no journal; otherwise as
// ChangeSystemReg. Callers hold the prefix's lock.
uint32_t FoldSystemRegJournal(const std::string& path);

// True when |path| has a journal that this process did not write to: one
// left by a process that was stopped before it folded its changes.
bool HasJournalOfOthers(const std::string& path);

}  // namespace platform
