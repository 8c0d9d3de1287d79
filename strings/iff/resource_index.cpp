#include "strings/iff/resource_index.h"

#include <algorithm>
#include <limits>

namespace strings {

namespace {

// The least bytes that a group and an entry take in the record: a group its
// type code and count; an entry its offset, id, flags and an empty name with
// its pad byte.
constexpr int32_t kGroupFieldsSize = 8;
constexpr int32_t kEntryFieldsSize = 10;

// Streams a count; when reading, fails the stream if |count| items of
// |item_size| bytes each cannot be in what is left.
void StreamCount(FieldStream& stream, int32_t* count, int32_t item_size) {
  stream.StreamInt32(count, 1);
  if (stream.IsReading() &&
      (*count < 0 || *count > stream.Remaining() / item_size)) {
    stream.Fail();
  }
}

void StreamEntry(FieldStream& stream, ResourceEntry* entry) {
  stream.StreamInt32(&entry->offset, 1);
  int16_t id = static_cast<int16_t>(entry->id);
  stream.StreamInt16(&id, 1);
  entry->id = id;
  stream.StreamInt16(&entry->disk_flags, 1);
  stream.StreamText(&entry->name);
  if (stream.IsReading()) entry->flags = entry->disk_flags;
}

}  // namespace

void ResourceIndex::Stream(FieldStream& stream, int32_t) {
  stream.StreamInt32(&free_bytes, 1);
  int32_t group_count = static_cast<int32_t>(groups.size());
  StreamCount(stream, &group_count, kGroupFieldsSize);
  if (stream.Failed()) return;
  if (stream.IsReading()) groups.resize(group_count);
  for (TypeGroup& group : groups) {
    stream.StreamInt32(&group.type, 1);
    int32_t entry_count = static_cast<int32_t>(group.entries.size());
    StreamCount(stream, &entry_count, kEntryFieldsSize);
    if (stream.Failed()) return;
    if (stream.IsReading()) group.entries.resize(entry_count);
    for (ResourceEntry& entry : group.entries) StreamEntry(stream, &entry);
  }
}

void ResourceIndex::AddFreeBytes(int64_t delta) {
  free_bytes = static_cast<int32_t>(
      std::clamp<int64_t>(free_bytes + delta,
                          std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()));
}

ResourceEntry& ResourceIndex::AddEntry(uint32_t type) {
  TypeGroup* group = FindGroup(type);
  if (group == nullptr) {
    groups.push_back(TypeGroup{type, {}});
    group = &groups.back();
  }
  group->entries.emplace_back();
  return group->entries.back();
}

TypeGroup* ResourceIndex::FindGroup(uint32_t type) {
  for (TypeGroup& group : groups) {
    if (group.type == type) return &group;
  }
  return nullptr;
}

void ResourceIndex::RemoveGroup(uint32_t type) {
  groups.erase(std::remove_if(groups.begin(), groups.end(),
                              [type](const TypeGroup& group) {
                                return group.type == type;
                              }),
               groups.end());
}

void ResourceIndex::Clear() {
  // Newest blocks first: the list of live blocks is searched from its
  // newest end, so this frees each block without a long search.
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    for (auto entry = group->entries.rbegin(); entry != group->entries.rend();
         ++entry) {
      if (entry->data != nullptr) FreeBlock(entry->data);
      entry->data = nullptr;
    }
  }
  groups.clear();
}

ResourceEntry* ResourceIndex::Found(TypeGroup* group, ResourceEntry* entry) {
  last_group_ = static_cast<size_t>(group - groups.data());
  last_entry_ = static_cast<size_t>(entry - group->entries.data());
  return entry;
}

ResourceEntry* ResourceIndex::Find(uint32_t type, int32_t id,
                                   uint8_t variant) {
  TypeGroup* group = FindGroup(type);
  if (group == nullptr) return nullptr;
  if (variant != 0) {
    for (ResourceEntry& entry : group->entries) {
      if (entry.id == id && entry.Variant() == variant) {
        return Found(group, &entry);
      }
    }
  }
  for (ResourceEntry& entry : group->entries) {
    if (entry.id == id && entry.Variant() == 0) return Found(group, &entry);
  }
  return nullptr;
}

ResourceEntry* ResourceIndex::FindByName(uint32_t type,
                                         const BoundedString& name) {
  TypeGroup* group = FindGroup(type);
  if (group == nullptr) return nullptr;
  for (ResourceEntry& entry : group->entries) {
    if (entry.Variant() == 0 &&
        entry.name.CompareNoCase(name.Text(), name.Length()) == 0) {
      return Found(group, &entry);
    }
  }
  return nullptr;
}

ResourceEntry* ResourceIndex::FindAt(uint32_t type, int32_t position) {
  TypeGroup* group = FindGroup(type);
  if (group == nullptr || position < 1 ||
      position > static_cast<int32_t>(group->entries.size())) {
    return nullptr;
  }
  return Found(group, &group->entries[position - 1]);
}

ResourceEntry* ResourceIndex::FindByData(const MemBlock* data,
                                         uint32_t* type) {
  if (data == nullptr) return nullptr;
  // A block is attached to one entry at most, so the remembered entry is
  // the one when it holds |data|.
  if (last_group_ < groups.size() &&
      last_entry_ < groups[last_group_].entries.size() &&
      groups[last_group_].entries[last_entry_].data == data) {
    *type = groups[last_group_].type;
    return &groups[last_group_].entries[last_entry_];
  }
  for (TypeGroup& group : groups) {
    for (ResourceEntry& entry : group.entries) {
      if (entry.data == data) {
        *type = group.type;
        return Found(&group, &entry);
      }
    }
  }
  return nullptr;
}

}  // namespace strings
