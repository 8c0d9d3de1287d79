// The patch file, as FORMAT.md describes it: its constants and its table in
// memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace deltaeng {

constexpr char kPatchMagic[8] = {'D', 'L', 'T', 'P', 'A', 'T', 'C', 'H'};
constexpr uint16_t kPatchVersion = 1;
constexpr uint32_t kFixedHeaderSize = 16;  // magic, version, flags, T
constexpr uint32_t kTableHashSize = 8;
constexpr uint32_t kMaxTableSize = 16u << 20;
constexpr uint64_t kMaxFileSize = (uint64_t(1) << 31) - 1;

enum class Operation : uint8_t { kDelta = 1, kAdd = 2, kDelete = 3 };

struct PatchEntry {
  Operation operation = Operation::kDelta;
  std::string path;  // relative to the install folder, as the patch has it
  uint64_t old_size = 0, old_hash = 0;
  uint64_t new_size = 0, new_hash = 0;
  uint64_t data_offset = 0, data_size = 0;
};

struct PatchTable {
  std::string product;
  std::string registry_key;    // empty: none
  std::string registry_value;
  std::vector<PatchEntry> entries;
};

// Offset of the data area of a patch whose table is |table|.
uint64_t DataAreaStart(const PatchTable& table);

// The bytes from the start of the patch file to the data area: header,
// table and table hash. Their length depends only on the strings and the
// number of entries, not on sizes, hashes or offsets.
std::string EncodePatchHead(const PatchTable& table);

}  // namespace deltaeng
