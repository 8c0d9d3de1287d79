// The in-memory index of an open resource file: its resources grouped by
// type, in the order in which each type was first added, and the free bytes
// of the file. It streams itself as the record of the resource map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "strings/bounded_string.h"
#include "strings/iff/iff_format.h"
#include "strings/mem_block.h"
#include "strings/serializable.h"

namespace strings {

struct ResourceEntry {
  int32_t offset = -1;  // of the resource header; -1 while not yet written
  int32_t id = -1;      // the 16-bit id, sign-extended
  uint16_t flags = 0xFFFF;       // the disk flags, plus 0x0010 once converted
  uint16_t disk_flags = 0xFFFF;  // as they stand in the file
  MemBlock* data = nullptr;      // owned while attached
  ResourceName name;

  uint8_t Variant() const { return static_cast<uint8_t>(flags >> kVariantShift); }
};

struct TypeGroup {
  uint32_t type = 0;
  std::vector<ResourceEntry> entries;
};

class ResourceIndex final : public Serializable {
 public:
  // Free bytes, then the groups with their entries (offset, id, disk flags,
  // name). Reading sets each entry's flags to its disk flags, and fails the
  // stream when a count cannot fit in what is left of the record.
  void Stream(FieldStream& stream, int32_t version) override;
  uint32_t TypeCode() const override { return kTypeMap; }

  // A new entry at the end of |type|'s group, which is made when missing.
  ResourceEntry& AddEntry(uint32_t type);
  // Null when no group has that type.
  TypeGroup* FindGroup(uint32_t type);
  void RemoveGroup(uint32_t type);
  // Frees every attached data block and drops every group.
  void Clear();

  // The first entry of |type| with |id| and |variant|; a variant that is
  // absent falls back to variant 0.
  ResourceEntry* Find(uint32_t type, int32_t id, uint8_t variant);
  // The first entry of |type|, variant 0, whose name equals |name| up to
  // ASCII case.
  ResourceEntry* FindByName(uint32_t type, const BoundedString& name);
  // The |position|-th entry of |type|, from 1, all variants counted.
  ResourceEntry* FindAt(uint32_t type, int32_t position);
  // The entry that |data| is attached to, and its type. The entry found
  // last by any lookup is tried first, so that asking about the resource
  // just loaded costs no search of a large index.
  ResourceEntry* FindByData(const MemBlock* data, uint32_t* type);

  // Adds |delta| to the free bytes, held within the 32-bit range: the count
  // starts from a damaged map's or grows by damaged headers' sizes as well.
  void AddFreeBytes(int64_t delta);

  std::vector<TypeGroup> groups;
  int32_t free_bytes = 0;

 private:
  // Remembers |entry| of |group| as the last one found, and gives it.
  ResourceEntry* Found(TypeGroup* group, ResourceEntry* entry);

  // Positions of the entry found last; checked before use, since the lists
  // may have changed since.
  size_t last_group_ = 0;
  size_t last_entry_ = 0;
};

}  // namespace strings
