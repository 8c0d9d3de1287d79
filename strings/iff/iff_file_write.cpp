// The operations of IffFile that create, delete and change resource files,
// and the write-back of a changed file at close.
#include <cstring>

#include "framework/file_service.h"
#include "strings/iff/iff_file.h"
#include "strings/serializable.h"

namespace strings {

namespace {

// Free bytes from which a changed file is compacted at close.
constexpr int32_t kCompactFrom = 10240;

void PutBigEndian32(uint32_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value >> 24);
  bytes[1] = static_cast<unsigned char>(value >> 16);
  bytes[2] = static_cast<unsigned char>(value >> 8);
  bytes[3] = static_cast<unsigned char>(value);
}

void PutBigEndian16(uint16_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value >> 8);
  bytes[1] = static_cast<unsigned char>(value);
}

// The 64 bytes of a version 2.5 file header naming |map_offset| as the map.
void MakeFileHeader(int32_t map_offset, unsigned char* bytes) {
  std::memcpy(bytes, kFileHeaderText, kFileHeaderTextSize);
  PutBigEndian32(static_cast<uint32_t>(map_offset), bytes + kMapOffsetOffset);
}

// The entry of |type| with |id| and exactly |variant|: adding a variant
// replaces that variant only, never the plain resource.
ResourceEntry* FindExact(ResourceIndex& index, uint32_t type, int32_t id,
                         uint8_t variant) {
  TypeGroup* group = index.FindGroup(type);
  if (group == nullptr) return nullptr;
  for (ResourceEntry& entry : group->entries) {
    if (entry.id == id && entry.Variant() == variant) return &entry;
  }
  return nullptr;
}

}  // namespace

int32_t IffFile::WriteAt(int32_t offset, const void* buffer, int32_t size) {
  if (!file_->SeekTo(offset)) return kIffShortRead;
  if (file_->Write(buffer, static_cast<uint32_t>(size)) !=
      static_cast<uint32_t>(size)) {
    return kIffShortWrite;
  }
  return kIffOk;
}

int32_t IffFile::FlushFile() {
  return file_->Flush() ? kIffOk : kIffCannotOpen;
}

int32_t IffFile::CheckWritable() {
  if (!IsFileOpen()) return kIffNotOpen;
  return writable_ ? kIffOk : kIffNotWritable;
}

int32_t IffFile::BeginChange() {
  dirty_ = true;
  return header_map_offset_ != 0 ? WriteFileHeader(0) : kIffOk;
}

int32_t IffFile::WriteFileHeader(int32_t map_offset) {
  dirty_ = true;
  if (header_map_offset_ != 0) {
    int32_t old_map = header_map_offset_;
    header_map_offset_ = 0;
    // A header that names a free block makes readers walk the file, so the
    // old map is freed before the header stops naming it. Should freeing
    // fail, the map stays a live "rsmp" resource that readers leave out and
    // compaction removes.
    MakeFreeBlock(old_map);
  }
  unsigned char bytes[kFileHeaderSize];
  MakeFileHeader(map_offset, bytes);
  int32_t code = WriteAt(0, bytes, kFileHeaderSize);
  if (code == kIffOk) code = FlushFile();
  if (code == kIffOk) header_map_offset_ = map_offset;
  return code;
}

int32_t IffFile::WriteResourceHeader(int32_t offset,
                                     const ResourceHeader& header) {
  int32_t code = BeginChange();
  if (code != kIffOk) return code;
  unsigned char bytes[kResourceHeaderSize] = {};
  PutBigEndian32(header.type, bytes);
  PutBigEndian32(static_cast<uint32_t>(header.size), bytes + 4);
  PutBigEndian16(static_cast<uint16_t>(header.id), bytes + 8);
  PutBigEndian16(header.flags, bytes + 10);
  std::memcpy(bytes + 12, header.name.Text(), header.name.Length());
  return WriteAt(offset, bytes, kResourceHeaderSize);
}

int32_t IffFile::WriteEntryAt(ResourceEntry* entry, uint32_t type,
                              int32_t offset) {
  int32_t code = BeginChange();
  if (code != kIffOk) return code;
  const int32_t data_size = BlockSize(entry->data);
  // The data goes first: until the header is written over the room, the
  // room reads as a free block (or as the resource's old content when it is
  // rewritten in place).
  code = WriteAt(offset + kResourceHeaderSize, BlockData(entry->data),
                 data_size);
  if (code != kIffOk) return code;
  ResourceHeader header{type, data_size + kResourceHeaderSize,
                        static_cast<int16_t>(entry->id), entry->flags,
                        entry->name};
  code = WriteResourceHeader(offset, header);
  if (code != kIffOk) return code;
  entry->offset = offset;
  entry->disk_flags = entry->flags;
  return kIffOk;
}

int32_t IffFile::WriteEntryInNewRoom(ResourceEntry* entry, uint32_t type) {
  int32_t offset = 0;
  int32_t code = FindRoom(BlockSize(entry->data), &offset);
  if (code != kIffOk) return code;
  code = WriteEntryAt(entry, type, offset);
  // The room is still a free block; count it again.
  if (code != kIffOk) {
    index_->AddFreeBytes(BlockSize(entry->data) + kResourceHeaderSize);
  }
  return code;
}

int32_t IffFile::CreateResourceFile(const BoundedString& name) {
  if (IsFileOpen()) return kIffAlreadyOpen;
  FileService& service = GetFileService();
  if (service.FileExists(name.Text())) return kIffCreateExists;
  if (!service.CreateEmptyFile(name.Text())) return kIffCannotCreate;
  int32_t code = kIffCannotCreate;
  if (FileHandle* file = service.OpenFile(name.Text(), true)) {
    unsigned char bytes[kFileHeaderSize];
    MakeFileHeader(0, bytes);
    code = file->Write(bytes, kFileHeaderSize) == kFileHeaderSize
               ? kIffOk
               : kIffShortWrite;
    if (code == kIffOk && !file->Flush()) code = kIffCannotOpen;
    service.CloseFile(file);
  }
  // A file without a whole header is no resource file: it does not stay.
  if (code != kIffOk) service.RemoveFile(name.Text());
  return code;
}

int32_t IffFile::DeleteResourceFile(const BoundedString& name) {
  if (IsFileOpen()) return kIffAlreadyOpen;
  FileService& service = GetFileService();
  if (!service.FileExists(name.Text())) return kIffDeleteMissing;
  return service.RemoveFile(name.Text()) ? kIffOk : kIffCannotDelete;
}

int32_t IffFile::AddResource(MemBlock* data, uint32_t type, int16_t id,
                             const BoundedString& name, bool little_endian) {
  return AddResourceVariant(data, type, id, name, 0, little_endian);
}

int32_t IffFile::AddResourceVariant(MemBlock* data, uint32_t type, int16_t id,
                                    const BoundedString& name,
                                    uint8_t variant, bool little_endian) {
  int32_t code = CheckWritable();
  if (code != kIffOk) return SetResult(code);
  if (data == nullptr) return SetResult(kBlockNotLive);
  ResourceEntry* entry = FindExact(*index_, type, id, variant);
  uint32_t holder_type = 0;
  ResourceEntry* holder = index_->FindByData(data, &holder_type);
  if (holder != nullptr && holder != entry) {
    // The block belongs to another resource: that one keeps its content.
    code = ReleaseResource(data);
    if (code != kIffOk) return code;
  }
  if (entry != nullptr) {
    if (entry->data == data) entry->data = nullptr;
    code = FreeStorage(entry);
    if (code != kIffOk) return SetResult(code);
    code = FlushFile();
  } else {
    entry = &index_->AddEntry(type);
  }
  entry->id = id;
  entry->flags = static_cast<uint16_t>(
      (little_endian ? kFlagLittleEndian : 0) | variant << kVariantShift);
  entry->disk_flags = 0;
  entry->data = data;
  entry->name.Assign(name);
  entry->offset = -1;
  // Adding counts as a change, so that closing the file writes the resource.
  dirty_ = true;
  return SetResult(code);
}

int32_t IffFile::WriteResource(MemBlock* data) {
  int32_t code = CheckWritable();
  if (code != kIffOk) return SetResult(code);
  uint32_t type = 0;
  ResourceEntry* entry = EntryOf(data, kIffNoSuchName, &type);
  if (entry == nullptr) return LastResult();
  if (entry->offset != -1) {
    // Rewritten in place when the size stays, else moved to new room.
    ResourceHeader header;
    code = ReadResourceHeader(entry->offset, &header);
    const int64_t size = static_cast<int64_t>(BlockSize(data)) +
                         kResourceHeaderSize;
    if (code == kIffOk && header.size == size) {
      code = WriteEntryAt(entry, type, entry->offset);
    } else if (code == kIffOk) {
      code = MakeFreeBlock(entry->offset);
      if (code == kIffOk) entry->offset = -1;
    }
  }
  if (code == kIffOk && entry->offset == -1) {
    code = WriteEntryInNewRoom(entry, type);
  }
  if (code == kIffOk) code = FlushFile();
  return SetResult(code);
}

int32_t IffFile::RemoveResource(MemBlock* data) {
  int32_t code = CheckWritable();
  if (code != kIffOk) return SetResult(code);
  uint32_t type = 0;
  ResourceEntry* entry = EntryOf(data, kIffNoSuchName, &type);
  if (entry == nullptr) return LastResult();
  code = FreeStorage(entry);
  if (code != kIffOk) return SetResult(code);
  TypeGroup* group = index_->FindGroup(type);
  group->entries.erase(group->entries.begin() + (entry - group->entries.data()));
  if (group->entries.empty()) index_->RemoveGroup(type);
  dirty_ = true;
  return SetResult(FlushFile());
}

int32_t IffFile::SetResourceId(MemBlock* data, int16_t id) {
  int32_t code = CheckWritable();
  if (code != kIffOk) return SetResult(code);
  ResourceEntry* entry = EntryOf(data, kIffNoSuchName);
  if (entry == nullptr) return LastResult();
  const ResourceName name(entry->name);
  return SetResourceIdAndName(data, id, name);
}

int32_t IffFile::SetResourceIdAndName(MemBlock* data, int16_t id,
                                      const BoundedString& name) {
  int32_t code = CheckWritable();
  if (code != kIffOk) return SetResult(code);
  ResourceEntry* entry = EntryOf(data, kIffNoSuchName);
  if (entry == nullptr) return LastResult();
  const ResourceName new_name(name.Text());
  bool changed = false;
  if (entry->id != id) {
    entry->id = id;
    changed = true;
  }
  if (entry->name.CompareExact(new_name) != 0) {
    entry->name.Assign(new_name);
    changed = true;
  }
  if (changed && entry->offset != -1) {
    ResourceHeader header;
    code = ReadResourceHeader(entry->offset, &header);
    if (code == kIffOk) {
      header.id = id;
      header.name.Assign(new_name);
      code = WriteResourceHeader(entry->offset, header);
    }
  }
  if (code == kIffOk) code = FlushFile();
  return SetResult(code);
}

int32_t IffFile::FlushResources() {
  int32_t code = CheckWritable();
  if (code != kIffOk) return SetResult(code);
  int32_t first_failure = kIffOk;
  for (size_t g = index_->groups.size(); g-- > 0;) {
    std::vector<ResourceEntry>& entries = index_->groups[g].entries;
    for (size_t e = entries.size(); e-- > 0;) {
      if (entries[e].offset != -1) continue;
      code = WriteResource(entries[e].data);
      if (first_failure == kIffOk) first_failure = code;
    }
  }
  return SetResult(first_failure != kIffOk ? first_failure : FlushFile());
}

int32_t IffFile::WriteBack() {
  int32_t code = FlushResources();
  if (code == kIffOk && header_map_offset_ == 0 &&
      index_->free_bytes >= kCompactFrom) {
    code = Compact();
  }
  if (code != kIffOk) return code;
  index_->RemoveGroup(kTypeMap);
  MemBlock* map = SerializeToBlock(*index_, kMapVersion);
  if (map == nullptr) return LastBlockError();
  const int32_t free_before = index_->free_bytes;
  int32_t offset = 0;
  code = FindRoom(BlockSize(map), &offset);
  if (code == kIffOk && index_->free_bytes != free_before) {
    // The room came from free space: the map records what is left.
    FreeBlock(map);
    map = SerializeToBlock(*index_, kMapVersion);
    if (map == nullptr) return LastBlockError();
  }
  if (code != kIffOk) {
    FreeBlock(map);
    return code;
  }
  ResourceEntry& entry = index_->AddEntry(kTypeMap);
  entry.id = 0;
  entry.flags = kFlagLittleEndian;
  entry.disk_flags = 0;
  entry.data = map;
  code = WriteEntryAt(&entry, kTypeMap, offset);
  // The header names the map only once the map is whole.
  if (code == kIffOk) code = FlushFile();
  if (code == kIffOk) code = WriteFileHeader(offset);
  return code;
}

}  // namespace strings
