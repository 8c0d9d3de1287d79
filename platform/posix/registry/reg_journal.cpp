#include "platform/posix/registry/reg_journal.h"

#include <array>
#include <chrono>

#include "platform/posix/files/folder_entries.h"
#include "platform/posix/registry/reg_text.h"
#include "platform/win32_values.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "system.reg journal 1\n";
constexpr size_t kRecordHead = 8;  // the body's length and checksum

// CRC-32 (the polynomial of zip and PNG) of |bytes|.
uint32_t Checksum(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) {
        c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      }
      entries[i] = c;
    }
    return entries;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc = table[(crc ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

void PutNumber(uint64_t number, int bytes, std::string* out) {
  for (int i = 0; i < bytes; ++i) {
    out->push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
  }
}

void PutBytes(std::string_view bytes, std::string* out) {
  PutNumber(bytes.size(), 4, out);
  out->append(bytes.data(), bytes.size());
}

// Reads the fields of a record's body in order; false once one does not fit.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : rest_(body) {}

  bool Number(int bytes, uint64_t* number) {
    if (rest_.size() < static_cast<size_t>(bytes)) return false;
    *number = 0;
    for (int i = 0; i < bytes; ++i) {
      *number |= static_cast<uint64_t>(static_cast<uint8_t>(rest_[i])) << (8 * i);
    }
    rest_.remove_prefix(static_cast<size_t>(bytes));
    return true;
  }
  bool Bytes(std::string* bytes) {
    uint64_t size = 0;
    if (!Number(4, &size) || rest_.size() < size) return false;
    bytes->assign(rest_.data(), size);
    rest_.remove_prefix(size);
    return true;
  }
  bool Units(std::u16string* units) {
    std::string bytes;
    if (!Bytes(&bytes) || bytes.size() % 2 != 0) return false;
    *units = Utf16Units(bytes);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool DecodeBody(std::string_view body, RegChange* change) {
  BodyReader reader(body);
  uint64_t kind = 0;
  uint64_t ticks = 0;
  if (!reader.Number(1, &kind) || !reader.Number(8, &ticks) ||
      !reader.Units(&change->key)) {
    return false;
  }
  change->time = RegClock::time_point(
      std::chrono::duration_cast<RegClock::duration>(
          std::chrono::nanoseconds(static_cast<int64_t>(ticks))));
  if (kind == RegChange::kAddKey) {
    change->kind = RegChange::kAddKey;
    return reader.AtEnd();
  }
  uint64_t type = 0;
  if (kind != RegChange::kSetValue || !reader.Units(&change->name) ||
      !reader.Number(4, &type) || !reader.Bytes(&change->data.bytes)) {
    return false;
  }
  change->kind = RegChange::kSetValue;
  change->data.type = static_cast<uint32_t>(type);
  return reader.AtEnd();
}

}  // namespace

uint32_t ApplyRegChange(const RegChange& change, SystemReg* reg) {
  if (change.kind == RegChange::kAddKey) {
    reg->AddKey(change.key, change.time);
    return kErrorSuccess;
  }
  if (!reg->HasKey(change.key)) return kErrorFileNotFound;
  reg->SetValue(change.key, change.name, change.data, change.time);
  return kErrorSuccess;
}

std::string RegJournalPath(const std::string& file) {
  return FolderOf(file) + "/." + NameOf(file) + "-journal";
}

std::string_view RegJournalHeader() { return kHeader; }

std::string EncodeRegChange(const RegChange& change) {
  std::string body;
  PutNumber(change.kind, 1, &body);
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         change.time.time_since_epoch())
                         .count();
  PutNumber(static_cast<uint64_t>(ticks), 8, &body);
  PutBytes(Utf16Bytes(change.key), &body);
  if (change.kind == RegChange::kSetValue) {
    PutBytes(Utf16Bytes(change.name), &body);
    PutNumber(change.data.type, 4, &body);
    PutBytes(change.data.bytes, &body);
  }
  std::string record;
  record.reserve(kRecordHead + body.size());
  PutNumber(body.size(), 4, &record);
  PutNumber(Checksum(body), 4, &record);
  return record + body;
}

RegJournalRecords ReadRegJournal(std::string_view bytes, size_t from) {
  RegJournalRecords records;
  if (bytes.size() < kHeader.size()) {
    records.damaged = kHeader.compare(0, bytes.size(), bytes) != 0;
    return records;
  }
  if (bytes.compare(0, kHeader.size(), kHeader) != 0) {
    records.damaged = true;
    return records;
  }
  size_t at = from < kHeader.size() ? kHeader.size() : from;
  if (at > bytes.size()) {
    records.end = at;  // shorter than what was read before: nothing new
    return records;
  }
  for (;;) {
    records.end = at;
    BodyReader head(bytes.substr(at));
    uint64_t size = 0;
    uint64_t checksum = 0;
    if (!head.Number(4, &size) || !head.Number(4, &checksum) ||
        bytes.size() - at - kRecordHead < size) {
      return records;  // the end, or a record cut short
    }
    const std::string_view body = bytes.substr(at + kRecordHead, size);
    if (Checksum(body) != checksum) return records;  // cut short too
    RegChange change;
    if (!DecodeBody(body, &change)) {
      records.damaged = true;  // whole, but not a record of ours
      return records;
    }
    records.changes.push_back(std::move(change));
    at += kRecordHead + size;
  }
}

}  // namespace platform
