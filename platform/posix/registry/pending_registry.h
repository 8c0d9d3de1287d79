// The stand-in keeps each registry change in a journal beside system.reg
// (reg_journal.h) and writes them into system.reg itself when the process
// ends: Wine and other programs read system.reg only.
#pragma once

namespace platform {

// Writes the changes that this process kept in journals into their
// system.reg files, as happens when it ends; a program started next finds
// them there. Says on standard error what cannot be written, and why.
void WritePendingRegistryChanges();

}  // namespace platform
