// The journal of a run that changes files (FORMAT.md, "The journal"): what
// the run is about to do to each file, written and flushed in the install
// folder before the first helper file is made and removed once the run has
// ended, so that a run that was stopped can be finished by the next one.
// It says what each file was and becomes, not how the new version is
// made, so that it serves every kind of entry alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deltaeng/bytes/status.h"
#include "deltaeng/format/patch_format.h"

namespace deltaeng {

// The journal's name in the install folder.
constexpr char kJournalName[] = "DELTAENG.~journal";

struct JournalFile {
  std::string path;        // relative to the install folder, as the patch has it
  std::string new_helper;  // name, in the file's folder, of the new version
                           // while it waits; empty when the file goes away
  std::string old_helper;  // name, in the file's folder, that keeps the old
                           // version while the run lasts; empty when there
                           // is no old version
  FileVersion before, after;
};

struct Journal {
  std::vector<uint64_t> patches;  // the table hashes of the patches that the
                                  // run applies, in the order given
  std::vector<JournalFile> files;
};

std::string EncodeJournal(const Journal& journal);
// A journal that is cut, changed or not one at all is damaged. A journal
// of version 1, which names one patch, is read too.
Status DecodeJournal(const std::string& text, Journal* journal);

}  // namespace deltaeng
