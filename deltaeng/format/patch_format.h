// The patch file, as FORMAT.md describes it: its constants and its table in
// memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace deltaeng {

constexpr char kPatchMagic[8] = {'D', 'L', 'T', 'P', 'A', 'T', 'C', 'H'};
// Version 1 has no method and no transform per entry: every entry is plain.
// Version 2 adds them; version 3 adds keep entries, method 3 (blocks) and
// sizes of 2 GiB and more.
constexpr uint16_t kPatchVersionPlain = 1;
constexpr uint16_t kPatchVersionMethods = 2;
constexpr uint16_t kPatchVersion = 3;
constexpr uint32_t kFixedHeaderSize = 16;  // magic, version, flags, T
constexpr uint32_t kTableHashSize = 8;
constexpr uint32_t kMaxTableSize = 16u << 20;
// The largest size of a file in versions 1 and 2, and in version 3.
constexpr uint64_t kMaxFileSize = (uint64_t(1) << 31) - 1;
constexpr uint64_t kMaxBlocksFileSize = (uint64_t(1) << 63) - 1;

// kKeep: a file of the new version that the patch does not change; its
// old and new size and hash are the same, and it has no data.
enum class Operation : uint8_t { kDelta = 1, kAdd = 2, kDelete = 3, kKeep = 4 };

// How an entry's data is stored. kPlain: a VCDIFF delta, or an added file
// as it is. kBlocks: a compact delta over block streams, or an added file
// as one block stream (version 3).
enum class Method : uint8_t { kPlain = 0, kCompact = 1, kLzma = 2, kBlocks = 3 };

// How a delta entry's files are seen while its delta is made and applied.
// kX86Branches: the near calls and jumps of x86 code hold their targets
// (x86_branches.h). kX86References: the references of the old file's x86
// code are adjusted to where the code moved (x86_references.h).
enum class Transform : uint8_t { kNone = 0, kX86Branches = 1, kX86References = 2 };

// The largest LZMA dictionaries a reader accepts: of an added file, and of
// each of the three streams of a compact delta, decoded side by side.
constexpr uint32_t kMaxAddDictionary = 16u << 20;
constexpr uint32_t kMaxCompactDictionary = 4u << 20;

struct PatchEntry {
  Operation operation = Operation::kDelta;
  Method method = Method::kPlain;
  Transform transform = Transform::kNone;
  std::string path;  // relative to the install folder, as the patch has it
  uint64_t old_size = 0, old_hash = 0;
  uint64_t new_size = 0, new_hash = 0;
  uint64_t data_offset = 0, data_size = 0;
};

// One version of a file: missing, or present with its size and hash.
struct FileVersion {
  bool present = false;
  uint64_t size = 0, hash = 0;
  bool operator==(const FileVersion& o) const {
    return present == o.present && size == o.size && hash == o.hash;
  }
};

// The file as |e| expects it (missing for an add entry) and as it leaves
// it (missing for a delete entry).
FileVersion OldVersion(const PatchEntry& e);
FileVersion NewVersion(const PatchEntry& e);

struct PatchTable {
  std::string product;
  std::string registry_key;    // empty: none
  std::string registry_value;
  std::vector<PatchEntry> entries;
};

// Offset of the data area of a patch whose table is |table|.
uint64_t DataAreaStart(const PatchTable& table, uint16_t version = kPatchVersion);

// The bytes from the start of the patch file to the data area: header,
// table and table hash. Their length depends only on the version, the
// strings and the number of entries, not on methods, sizes, hashes or
// offsets. Version 1 is for entries that are all plain and untransformed.
std::string EncodePatchHead(const PatchTable& table, uint16_t version = kPatchVersion);

}  // namespace deltaeng
