// The journal's records: what is written reads back, a record cut short by
// a stopped writer does not count, and a file that is not a journal says so.
#include "platform/posix/registry/reg_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32_values.h"

namespace platform {
namespace {

const RegClock::time_point kTime =
    RegClock::time_point(std::chrono::seconds(1700000000)) +
    std::chrono::microseconds(123456);

std::vector<RegChange> Changes() {
  return {
      {RegChange::kAddKey, u"Software\\Caf\u00e9", {}, {}, kTime},
      {RegChange::kSetValue, u"Software\\Game", u"Path",
       {kRegSz, std::string("C\0:\0\0\0", 6)}, kTime},
      {RegChange::kSetValue, u"Software\\Game", u"", {kRegBinary, ""}, kTime},
      {RegChange::kSetValue, u"Software\\Game", u"\u20ac \"q\"\n",
       {kRegDword, std::string("\x2c\x01\0\0", 4)}, kTime},
  };
}

std::string Journal(const std::vector<RegChange>& changes) {
  std::string bytes(RegJournalHeader());
  for (const RegChange& change : changes) bytes += EncodeRegChange(change);
  return bytes;
}

void ExpectSame(const RegChange& a, const RegChange& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.data.type, b.data.type);
  EXPECT_EQ(a.data.bytes, b.data.bytes);
  EXPECT_EQ(a.time, b.time);
}

TEST(RegJournal, RecordsReadBackAsWritten) {
  const std::vector<RegChange> changes = Changes();
  const std::string bytes = Journal(changes);
  const RegJournalRecords records = ReadRegJournal(bytes, 0);
  EXPECT_FALSE(records.damaged);
  EXPECT_EQ(bytes.size(), records.end);
  ASSERT_EQ(changes.size(), records.changes.size());
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSame(changes[i], records.changes[i]);
  }
  // From the end of the first record on: the others.
  const size_t first_end =
      RegJournalHeader().size() + EncodeRegChange(changes[0]).size();
  const RegJournalRecords rest = ReadRegJournal(bytes, first_end);
  ASSERT_EQ(changes.size() - 1, rest.changes.size());
  ExpectSame(changes[1], rest.changes[0]);
  EXPECT_EQ(bytes.size(), rest.end);
}

// A journal cut anywhere holds the records before the cut, and ends where
// the last of them ends; so does one whose last record has a byte changed.
TEST(RegJournal, RecordCutShortOrChangedDoesNotCount) {
  const std::vector<RegChange> changes = Changes();
  const std::string bytes = Journal(changes);
  std::vector<size_t> ends = {RegJournalHeader().size()};
  for (const RegChange& change : changes) {
    ends.push_back(ends.back() + EncodeRegChange(change).size());
  }
  for (size_t length = 0; length <= bytes.size(); ++length) {
    SCOPED_TRACE(length);
    const RegJournalRecords records =
        ReadRegJournal(std::string_view(bytes).substr(0, length), 0);
    EXPECT_FALSE(records.damaged);
    size_t whole = 0;
    while (whole + 1 < ends.size() && ends[whole + 1] <= length) ++whole;
    EXPECT_EQ(whole, records.changes.size());
    EXPECT_EQ(length < ends[0] ? 0 : ends[whole], records.end);
  }
  for (size_t at = ends[ends.size() - 2]; at < bytes.size(); ++at) {
    SCOPED_TRACE(at);
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    const RegJournalRecords records = ReadRegJournal(changed, 0);
    EXPECT_FALSE(records.damaged);
    EXPECT_EQ(changes.size() - 1, records.changes.size());
    EXPECT_EQ(ends[ends.size() - 2], records.end);
  }
}

TEST(RegJournal, OtherFilesAreDamaged) {
  std::string wrong_header = Journal(Changes());
  wrong_header[0] = 'S';
  EXPECT_TRUE(ReadRegJournal(wrong_header, 0).damaged);
  EXPECT_TRUE(ReadRegJournal("WINE REGISTRY Version 2\n", 0).damaged);
  // A whole record whose checksum holds but whose contents are not a
  // change: made by something else than this code.
  RegChange unknown = Changes()[0];
  unknown.kind = static_cast<RegChange::Kind>(9);
  const std::string record = EncodeRegChange(unknown);
  const RegJournalRecords records =
      ReadRegJournal(std::string(RegJournalHeader()) + record, 0);
  EXPECT_TRUE(records.damaged);
  EXPECT_TRUE(records.changes.empty());
}

// Made twice, a change gives the registry that making it once gives, so
// that a journal still there after its changes were written into the file
// changes nothing.
TEST(RegJournal, ChangesMadeAgainChangeNothing) {
  SystemReg once = SystemReg::Empty();
  for (const RegChange& change : Changes()) {
    if (change.kind == RegChange::kSetValue) {
      ASSERT_EQ(kErrorSuccess,
                ApplyRegChange({RegChange::kAddKey, change.key, {}, {}, kTime},
                               &once));
    }
    ASSERT_EQ(kErrorSuccess, ApplyRegChange(change, &once));
  }
  SystemReg twice = once;
  for (const RegChange& change : Changes()) ApplyRegChange(change, &twice);
  EXPECT_EQ(once.Text(), twice.Text());
  SystemReg missing_key = SystemReg::Empty();
  EXPECT_EQ(kErrorFileNotFound, ApplyRegChange(Changes()[1], &missing_key));
  EXPECT_EQ(SystemReg::Empty().Text(), missing_key.Text());
}

}  // namespace
}  // namespace platform
