// The journal of a registry file: the changes made since the file was last
// written, one record each, appended and flushed to disk one by one, so that
// a change costs what it is and not a rewriting of the whole file. The
// format is described in system_reg.md ("The journal").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/registry/system_reg.h"

namespace platform {

// One change of the registry, as SystemReg makes it.
struct RegChange {
  enum Kind : uint8_t { kAddKey = 1, kSetValue = 2 };
  Kind kind = kAddKey;
  std::u16string key;
  std::u16string name;  // kSetValue: the value's name
  RegData data;         // kSetValue
  RegClock::time_point time;
};

// Makes |change| in |reg|: kErrorSuccess, or kErrorFileNotFound for a value
// of a key that does not exist, |reg| then unchanged. Making a change a
// second time gives the same registry as making it once.
uint32_t ApplyRegChange(const RegChange& change, SystemReg* reg);

// The journal of the registry file |file|: ".NAME-journal" beside it.
std::string RegJournalPath(const std::string& file);

// The first bytes of every journal.
std::string_view RegJournalHeader();

// The record of |change|, as appended to a journal.
std::string EncodeRegChange(const RegChange& change);

// What a journal's bytes hold.
struct RegJournalRecords {
  bool damaged = false;  // not a journal: its header is wrong
  // The changes of the whole records from the offset asked for.
  std::vector<RegChange> changes;
  // The offset just past the last whole record; a record cut short by a
  // writer that stopped before it was flushed, and anything after it, lie
  // beyond and do not count.
  size_t end = 0;
};

// Reads the records of |bytes|, a journal's contents, from |from| on (0 for
// the whole journal, or the end of the records read before). An empty
// journal, or one holding a part of the header only, has no records and
// ends at 0.
RegJournalRecords ReadRegJournal(std::string_view bytes, size_t from);

}  // namespace platform
