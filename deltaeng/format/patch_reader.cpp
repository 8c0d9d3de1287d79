#include "deltaeng/format/patch_reader.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/format/entry_path.h"
#include "deltaeng/format/xxh64.h"

namespace deltaeng {
namespace {

Status Damaged(const std::string& what) {
  return Status::Damaged("the patch file is damaged: " + what);
}

// Reads the fields of the table, in memory, from front to back.
class TableCursor {
 public:
  TableCursor(const std::vector<uint8_t>& bytes)
      : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool AtEnd() const { return at_ == end_; }

  bool Integer(uint64_t* out, int bytes) {
    if (end_ - at_ < bytes) return false;
    *out = LoadLittleEndian(at_, bytes);
    at_ += bytes;
    return true;
  }
  bool String(std::string* out) {
    uint64_t size = 0;
    if (!Integer(&size, 2) || uint64_t(end_ - at_) < size) return false;
    out->assign(reinterpret_cast<const char*>(at_), size);
    at_ += size;
    return out->find('\0') == std::string::npos;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

// Whether |method| and |transform| are values this reader knows that fit
// |operation| in a patch of |version|.
bool MethodFits(Operation operation, uint64_t method, uint64_t transform, uint64_t version) {
  const bool blocks = version >= kPatchVersion &&
                      method == static_cast<uint64_t>(Method::kBlocks);
  if (transform > static_cast<uint64_t>(Transform::kX86References) ||
      (transform != static_cast<uint64_t>(Transform::kNone) && operation != Operation::kDelta))
    return false;
  switch (operation) {
    case Operation::kDelta:
      return method == static_cast<uint64_t>(Method::kPlain) ||
             method == static_cast<uint64_t>(Method::kCompact) || blocks;
    case Operation::kAdd:
      return method == static_cast<uint64_t>(Method::kPlain) ||
             method == static_cast<uint64_t>(Method::kLzma) || blocks;
    case Operation::kDelete:
    case Operation::kKeep:
      return method == static_cast<uint64_t>(Method::kPlain);
  }
  return false;
}

// An entry's fields agree with its operation and its data lies in the
// data area.
bool EntryConsistent(const PatchEntry& e, uint64_t version, uint64_t data_start,
                     uint64_t file_size) {
  const uint64_t largest = version >= kPatchVersion ? kMaxBlocksFileSize : kMaxFileSize;
  if (e.old_size > largest || e.new_size > largest) return false;
  switch (e.operation) {
    case Operation::kAdd:
      if (e.old_size != 0 || e.old_hash != 0) return false;
      if (e.method == Method::kPlain && e.data_size != e.new_size) return false;
      break;
    case Operation::kDelete:
      return e.new_size == 0 && e.new_hash == 0 && e.data_offset == 0 &&
             e.data_size == 0;
    case Operation::kKeep:
      return e.old_size == e.new_size && e.old_hash == e.new_hash &&
             e.data_offset == 0 && e.data_size == 0;
    case Operation::kDelta:
      break;
  }
  if (e.data_size == 0) return e.data_offset == 0;
  return e.data_offset >= data_start &&
         RangeWithin(e.data_offset, e.data_size, file_size);
}

// Entries of one file: none twice in versions 1 and 2; from version 3 on,
// one for each old state, all to the same new state. Returns the damage,
// or an empty text.
std::string SameFileFault(const std::vector<PatchEntry>& entries, uint64_t version,
                          const std::vector<size_t>& earlier, const PatchEntry& e) {
  if (earlier.empty()) return "";
  if (version < kPatchVersion) return "two entries name the file " + e.path;
  for (const size_t i : earlier) {
    const std::string pair = "two entries name the file " + e.path + " (entries " +
                             std::to_string(i + 1) + " and " +
                             std::to_string(entries.size() + 1) + ")";
    if (!(NewVersion(entries[i]) == NewVersion(e))) return pair + " with different new versions";
    if (OldVersion(entries[i]) == OldVersion(e)) return pair + " at the same old version";
  }
  return "";
}

Status ParseTable(const std::vector<uint8_t>& bytes, uint64_t version,
                  uint64_t data_start, uint64_t file_size, PatchTable* table) {
  TableCursor cursor(bytes);
  uint64_t count = 0;
  if (!cursor.String(&table->product) || !cursor.String(&table->registry_key) ||
      !cursor.String(&table->registry_value) || !cursor.Integer(&count, 4))
    return Damaged("its table is cut short");
  if (table->product.empty()) return Damaged("it names no product");
  if (table->registry_key.empty() && !table->registry_value.empty())
    return Damaged("it names a registry value without its key");
  std::map<std::string, std::vector<size_t>> of_file;  // by PathKey: entry indexes
  for (uint64_t i = 0; i < count; ++i) {
    PatchEntry e;
    uint64_t operation = 0, method = 0, transform = 0;
    if (!cursor.Integer(&operation, 1) ||
        (version != kPatchVersionPlain &&
         (!cursor.Integer(&method, 1) || !cursor.Integer(&transform, 1))) ||
        !cursor.String(&e.path))
      return Damaged("its table is cut short");
    for (uint64_t* field : {&e.old_size, &e.old_hash, &e.new_size, &e.new_hash,
                            &e.data_offset, &e.data_size}) {
      if (!cursor.Integer(field, 8)) return Damaged("its table is cut short");
    }
    const uint64_t last_operation = version >= kPatchVersion ? 4 : 3;
    if (operation < 1 || operation > last_operation)
      return Damaged("entry " + std::to_string(i + 1) + " has an unknown operation");
    e.operation = static_cast<Operation>(operation);
    if (!MethodFits(e.operation, method, transform, version))
      return Damaged("entry " + std::to_string(i + 1) + " (" + e.path +
                     ") has an unknown method or transform");
    e.method = static_cast<Method>(method);
    e.transform = static_cast<Transform>(transform);
    if (!EntryConsistent(e, version, data_start, file_size))
      return Damaged("the sizes or data of entry " + std::to_string(i + 1) +
                     " (" + e.path + ") do not fit");
    std::vector<size_t>& earlier = of_file[PathKey(e.path)];
    const std::string fault = SameFileFault(table->entries, version, earlier, e);
    if (!fault.empty()) return Damaged(fault);
    earlier.push_back(table->entries.size());
    table->entries.push_back(std::move(e));
  }
  if (!cursor.AtEnd()) return Damaged("its table holds more than its entries");
  return Status::Ok();
}

}  // namespace

Status ReadPatchTable(Reader& file, PatchTable* table) {
  *table = PatchTable();
  uint8_t header[kFixedHeaderSize];
  if (file.Size() < kFixedHeaderSize)
    return Status::Damaged("this is not a patch file");
  if (!file.ReadAt(0, header, sizeof header))
    return Status::ReadFailed("the patch file could not be read");
  if (std::memcmp(header, kPatchMagic, sizeof kPatchMagic) != 0)
    return Status::Damaged("this is not a patch file");
  const uint64_t version = LoadLittleEndian(header + 8, 2);
  if (version < kPatchVersionPlain || version > kPatchVersion)
    return Status::Unsupported("the patch file has format version " +
                               std::to_string(version) + "; this engine reads versions " +
                               std::to_string(kPatchVersionPlain) + " to " +
                               std::to_string(kPatchVersion));
  if (LoadLittleEndian(header + 10, 2) != 0)
    return Damaged("its header has unknown flags");
  const uint64_t table_size = LoadLittleEndian(header + 12, 4);
  const uint64_t data_start = kFixedHeaderSize + table_size + kTableHashSize;
  if (table_size > kMaxTableSize || data_start > file.Size())
    return Damaged("its table runs past the end of the file");
  std::vector<uint8_t> head(static_cast<size_t>(data_start));
  if (!file.ReadAt(0, head.data(), head.size()))
    return Status::ReadFailed("the patch file could not be read");
  const size_t hashed = head.size() - kTableHashSize;
  if (Xxh64::Of(head.data(), hashed) != LoadLittleEndian(head.data() + hashed, 8))
    return Damaged("its table does not match its hash");
  const std::vector<uint8_t> bytes(head.begin() + kFixedHeaderSize,
                                   head.begin() + hashed);
  return ParseTable(bytes, version, data_start, file.Size(), table);
}

}  // namespace deltaeng
