/*
 * Opens a resource file, builds its index and loads resource data on request. Opening tries the
 * map first and walks the resources when that gives nothing usable. Lookups find an entry and pass
 * it to Deliver, which has LoadData read the block once and keep it on the entry. Later queries
 * take that block pointer and find the entry again through EntryOf. Closing writes a changed file
 * back before the index and the file handle go.
 */
#include "strings/iff/iff_file.h"

#include <cstring>
#include <limits>

#include "framework/file_service.h"

namespace strings {

namespace {

uint32_t BigEndian32(const unsigned char* bytes) {
  // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would be
  // shifted into the sign bit. The bytes 00 00 01 00 give 256.
  return static_cast<uint32_t>(bytes[0]) << 24 |
         static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

uint16_t BigEndian16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint16_t Count16(size_t count) {
  // Larger counts stop at 65535; a plain cast would turn 65536 into 0, which reads as no resources
  // at all.
  return count > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count);
}

}  // namespace

IffFile::~IffFile() {
  // A failed write-back is lost here, since the recorded result goes with the object. Call
  // CloseResourceFile directly to learn of it.
  if (IsFileOpen()) CloseResourceFile();
}

int32_t IffFile::ReadAt(int32_t offset, void* buffer, int32_t size) {
  if (!file_->SeekTo(offset)) return kIffShortRead;
  if (file_->Read(buffer, static_cast<uint32_t>(size)) !=
      static_cast<uint32_t>(size)) {
    return kIffShortRead;
  }
  return kIffOk;
}

// Only decodes the header. Size, type and flags can hold any value, so each caller checks those it
// relies on.
int32_t IffFile::ReadResourceHeader(int32_t offset, ResourceHeader* header) {
  unsigned char bytes[kResourceHeaderSize];
  int32_t code = ReadAt(offset, bytes, kResourceHeaderSize);
  if (code != kIffOk) return code;
  header->type = BigEndian32(bytes);
  header->size = static_cast<int32_t>(BigEndian32(bytes + 4));
  header->id = static_cast<int16_t>(BigEndian16(bytes + 8));
  header->flags = BigEndian16(bytes + 10);
  header->name.Clear();
  // The count ends the copy at the end of the field when a stored name fills it without a NUL.
  header->name.Append(reinterpret_cast<const char*>(bytes) + 12,
                      kResourceNameFieldSize);
  return kIffOk;
}

int32_t IffFile::ReadFileHeader(uint32_t* map_offset) {
  unsigned char bytes[kFileHeaderSize];
  int32_t code = ReadAt(0, bytes, kFileHeaderSize);
  if (code != kIffOk) return code;
  for (int32_t i = 0; i < kFileHeaderTextSize; ++i) {
    // The version bytes are skipped here because two minor versions are accepted; they are
    // compared below.
    if (i == kMajorVersionOffset || i == kMinorVersionOffset) continue;
    if (bytes[i] != static_cast<unsigned char>(kFileHeaderText[i])) {
      return kIffNotResourceFile;
    }
  }
  // Only the mapped minor version has its map offset read. The old one yields 0, which sends
  // OpenResourceFile to the walk.
  char minor = static_cast<char>(bytes[kMinorVersionOffset]);
  if (bytes[kMajorVersionOffset] != kMajorVersion ||
      (minor != kMinorVersionOld && minor != kMinorVersionMapped)) {
    return kIffNotResourceFile;
  }
  *map_offset =
      minor == kMinorVersionMapped ? BigEndian32(bytes + kMapOffsetOffset) : 0;
  return kIffOk;
}

int32_t IffFile::OpenResourceFile(const BoundedString& name,
                                  bool wants_write) {
  if (IsFileOpen()) return kIffAlreadyOpen;
  FileService& service = GetFileService();
  // When write access is refused, the file is opened for reading instead and the call can still
  // succeed, so callers that must write check IsWritable.
  file_ = wants_write ? service.OpenFile(name.Text(), true) : nullptr;
  writable_ = file_ != nullptr;
  if (file_ == nullptr) file_ = service.OpenFile(name.Text(), false);
  if (file_ == nullptr) return kIffCannotOpen;

  uint32_t map_offset = 0;
  int32_t code = ReadFileHeader(&map_offset);
  if (code != kIffOk) {
    service.CloseFile(file_);
    file_ = nullptr;
    writable_ = false;
    return code;
  }
  header_map_offset_ = static_cast<int32_t>(map_offset);
  // The search for room starts afresh in every file.
  first_fit_start_ = -1;
  index_.emplace();
  // IndexFromMap leaves the index empty when it returns false, so the walk starts without
  // leftovers.
  if (map_offset == 0 || !IndexFromMap(map_offset)) IndexByWalk();
  // No map, current or old, is ever listed.
  index_->RemoveGroup(kTypeMap);
  dirty_ = false;
  return kIffOk;
}

bool IffFile::IndexFromMap(uint32_t map_offset) {
  ResourceHeader header;
  if (map_offset > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      ReadResourceHeader(static_cast<int32_t>(map_offset), &header) != kIffOk ||
      (header.flags & kFlagFree) != 0 || header.type != kTypeMap) {
    return false;
  }
  // A temporary entry lets LoadData read the map like any other resource. No conversion is passed,
  // so DeserializeBlock gets the bytes as stored.
  ResourceEntry& map = index_->AddEntry(kTypeMap);
  map.offset = static_cast<int32_t>(map_offset);
  map.id = header.id;
  map.flags = map.disk_flags = header.flags;
  map.name.Assign(header.name);
  int32_t code = LoadData(&map, nullptr, kTypeMap);
  // The pointer is copied out because clearing the groups destroys the entry that holds it. It is
  // null when the load failed, so the early return leaks nothing.
  MemBlock* data = map.data;
  // The record replaces every group, the map's own entry with them.
  index_->groups.clear();
  if (code != kIffOk) return false;
  int32_t version = 0;
  bool complete = DeserializeBlock(*index_, data, &version);
  FreeBlock(data);
  // A map that lists a map of its own is not trusted either.
  if (complete && index_->Find(kTypeMap, 0, 0) == nullptr) return true;
  // A record that broke off halfway may have left groups and a free byte count. IndexByWalk adds
  // to that count, so it has to start from 0 again.
  index_->groups.clear();
  index_->free_bytes = 0;
  return false;
}

void IffFile::IndexByWalk() {
  // The offset has 64 bits so that adding a size cannot wrap: 2147483000 + 1000 gives 2147484000,
  // which is past the int32_t range and ends the walk. The least size in the condition makes every
  // step move forward; a size of 0 would repeat the same header forever.
  int64_t offset = kFirstResourceOffset;
  ResourceHeader header;
  while (offset <= std::numeric_limits<int32_t>::max() &&
         ReadResourceHeader(static_cast<int32_t>(offset), &header) == kIffOk &&
         header.size >= kResourceHeaderSize &&
         header.size <= kMaxResourceSize) {
    if ((header.flags & kFlagFree) != 0) {
      index_->AddFreeBytes(header.size);
    } else {
      ResourceEntry& entry = index_->AddEntry(header.type);
      entry.offset = static_cast<int32_t>(offset);
      entry.id = header.id;
      entry.flags = entry.disk_flags = header.flags;
      entry.name.Assign(header.name);
    }
    offset += header.size;
  }
}

int32_t IffFile::LoadData(ResourceEntry* entry, DataConversion conversion,
                          uint32_t expected_type) {
  // Data already in memory is returned as it is. A conversion given with a later request has no
  // effect until the resource is released and loaded again.
  if (entry->data != nullptr) return kIffOk;
  ResourceHeader header;
  int32_t code = ReadResourceHeader(entry->offset, &header);
  if (code != kIffOk) return code;
  // The size is checked before anything is computed from it: any 32-bit
  // value can stand in a damaged header.
  if (header.size < kResourceHeaderSize || header.size > kMaxResourceSize ||
      header.type != expected_type) {
    return kIffBadResource;
  }
  const int32_t size = header.size - kResourceHeaderSize;
  // Data that would run past the end of the file cannot be read whole; it
  // is refused before a block of its claimed size is made.
  int64_t data_offset = static_cast<int64_t>(entry->offset) + kResourceHeaderSize;
  if (data_offset + size > file_->length) return kIffShortRead;
  MemBlock* block = NewBlock(size);
  if (block == nullptr) return LastBlockError();
  entry->data = block;
  code = ReadAt(static_cast<int32_t>(data_offset), BlockData(block), size);
  if (code != kIffOk) {
    FreeBlock(block);
    // The entry must not keep the freed block, or the next request would take it for loaded data.
    entry->data = nullptr;
    return code;
  }
  // disk_flags describes the bytes in the file and flags those in memory. Without a conversion,
  // big-endian data stays as stored and its flag stays clear, which IsLittleEndianData then
  // reports.
  if ((entry->disk_flags & kFlagLittleEndian) == 0 && conversion != nullptr) {
    conversion(BlockData(block), size);
    entry->flags |= kFlagLittleEndian;
  }
  return kIffOk;
}

MemBlock* IffFile::Deliver(ResourceEntry* entry, int32_t missing,
                           DataConversion conversion, uint32_t type) {
  if (!IsFileOpen()) {
    SetResult(kIffNotOpen);
    return nullptr;
  }
  if (entry == nullptr) {
    SetResult(missing);
    return nullptr;
  }
  SetResult(LoadData(entry, conversion, type));
  // After a failed load the entry holds no block, so this gives null together with the recorded
  // code.
  return entry->data;
}

MemBlock* IffFile::GetResource(uint32_t type, int16_t id,
                               DataConversion conversion) {
  return GetResourceVariant(type, id, 0, conversion);
}

MemBlock* IffFile::GetResourceVariant(uint32_t type, int16_t id,
                                      uint8_t variant,
                                      DataConversion conversion) {
  // The index exists only while a file is open. The lookup runs before Deliver checks for that, so
  // it has to be guarded here.
  ResourceEntry* entry = index_ ? index_->Find(type, id, variant) : nullptr;
  return Deliver(entry, kIffNoSuchResource, conversion, type);
}

MemBlock* IffFile::GetResourceByName(uint32_t type, const BoundedString& name,
                                     DataConversion conversion) {
  // An empty name is refused before the search, so it cannot match a resource that has no name.
  ResourceEntry* entry = index_ && name.Length() > 0
                             ? index_->FindByName(type, name)
                             : nullptr;
  return Deliver(entry, kIffNoSuchName, conversion, type);
}

MemBlock* IffFile::GetResourceAt(uint32_t type, uint16_t position,
                                 DataConversion conversion) {
  return GetResourceAtPosition(type, position, conversion);
}

MemBlock* IffFile::GetResourceAtPosition(uint32_t type, int32_t position,
                                         DataConversion conversion) {
  ResourceEntry* entry = index_ ? index_->FindAt(type, position) : nullptr;
  return Deliver(entry, kIffNoSuchResource, conversion, type);
}

ResourceEntry* IffFile::EntryOf(const MemBlock* data, int32_t missing,
                                uint32_t* type) {
  if (!IsFileOpen()) {
    SetResult(kIffNotOpen);
    return nullptr;
  }
  uint32_t found_type = 0;
  ResourceEntry* entry = index_->FindByData(data, &found_type);
  // Success is recorded too, which replaces the code of an earlier failed call.
  SetResult(entry != nullptr ? kIffOk : missing);
  if (type != nullptr) *type = found_type;
  return entry;
}

int32_t IffFile::GetResourceName(const MemBlock* data, BoundedString* name) {
  ResourceEntry* entry = EntryOf(data, kIffNoSuchResource);
  if (entry != nullptr) {
    name->Assign(entry->name);
  } else {
    name->Clear();
  }
  return LastResult();
}

uint32_t IffFile::GetResourceType(const MemBlock* data) {
  // The initial 0 is what a closed file gives, because EntryOf then returns without setting the
  // type.
  uint32_t type = 0;
  EntryOf(data, kIffNoSuchResource, &type);
  return type;
}

int32_t IffFile::GetResourceId(const MemBlock* data, int16_t* id) {
  ResourceEntry* entry = EntryOf(data, kIffNoSuchResource);
  // On failure the caller's id is left untouched, unlike the name in GetResourceName, which is
  // cleared.
  if (entry != nullptr) *id = static_cast<int16_t>(entry->id);
  return LastResult();
}

int32_t IffFile::ReservedQuery(const MemBlock*, int16_t* value) {
  *value = 0;
  return SetResult(IsFileOpen() ? kIffNotSupported : kIffNotOpen);
}

uint8_t IffFile::GetVariant(const MemBlock* data) {
  ResourceEntry* entry = EntryOf(data, kIffNoSuchResource);
  // Variant 0 is also a real variant, the one GetResource asks for, so LastResult tells it from a
  // failure.
  return entry != nullptr ? entry->Variant() : 0;
}

bool IffFile::IsLittleEndianData(const MemBlock* data) {
  ResourceEntry* entry = EntryOf(data, kIffNoSuchName);
  // An unknown block counts as little-endian; only the recorded result shows that no entry was
  // found.
  return entry == nullptr || (entry->flags & kFlagLittleEndian) != 0;
}

int32_t IffFile::ReleaseResource(MemBlock* data) {
  ResourceEntry* entry = EntryOf(data, kIffNoSuchName);
  if (entry == nullptr) return LastResult();
  // A resource never written would be lost with its data: it is written
  // first, and stays attached when that fails.
  if (entry->offset == -1 && WriteResource(data) != kIffOk) return LastResult();
  // The entry lets go of the block without freeing it, and the next request for the resource loads
  // a new one.
  entry->data = nullptr;
  // A later load reads and converts afresh.
  entry->flags = entry->disk_flags;
  return LastResult();
}

int32_t IffFile::ReservedAction(MemBlock*) {
  return SetResult(IsFileOpen() ? kIffNotSupported : kIffNotOpen);
}

uint16_t IffFile::CountTypes() {
  if (!IsFileOpen()) {
    SetResult(kIffNotOpen);
    return 0;
  }
  SetResult(kIffOk);
  return Count16(index_->groups.size());
}

uint32_t IffFile::TypeAt(uint16_t position) {
  if (!IsFileOpen()) {
    SetResult(kIffNotOpen);
    return 0;
  }
  // Positions count from 1. Position 0 must be refused before 1 is subtracted for the vector
  // index.
  if (position < 1 || position > index_->groups.size()) {
    SetResult(kIffBadTypePosition);
    return 0;
  }
  SetResult(kIffOk);
  return index_->groups[position - 1].type;
}

uint16_t IffFile::CountResources(uint32_t type) {
  if (!IsFileOpen()) {
    SetResult(kIffNotOpen);
    return 0;
  }
  SetResult(kIffOk);
  TypeGroup* group = index_->FindGroup(type);
  return group != nullptr ? Count16(group->entries.size()) : 0;
}

int32_t IffFile::MakeUniqueName(uint32_t type, BoundedString* name) {
  if (!IsFileOpen()) return SetResult(kIffNotOpen);
  // The original text is kept because the loop overwrites the name. With "Door" taken it tries
  // "Door0", then "Door1".
  const ResourceName base(name->Text());
  ResourceName number;
  // Each number gives another candidate and the resources are finitely
  // many, so this ends; a long name is cut to leave room for the number.
  for (int32_t n = 0; index_->FindByName(type, *name) != nullptr; ++n) {
    number.Clear();
    number.AppendNumber(n);
    name->Clear();
    // With a capacity of 64 and the number 12, at most 64 - 1 - 2 = 61 bytes of the base are kept.
    name->Append(base.Text(), name->Capacity() - 1 - number.Length());
    name->Append(number.Text(), -1);
  }
  return SetResult(kIffOk);
}

int16_t IffFile::NextFreeId(uint32_t type) {
  constexpr int32_t kLeastId = 128;
  if (!IsFileOpen()) {
    SetResult(kIffNotOpen);
    return 0;
  }
  SetResult(kIffOk);
  // Starting at 128 makes 129 the lowest id given out, even for a type without resources. With 200
  // as the largest id the result is 201.
  int32_t largest = kLeastId;
  if (TypeGroup* group = index_->FindGroup(type)) {
    for (const ResourceEntry& entry : group->entries) {
      if (entry.id > largest) largest = entry.id;
    }
  }
  if (largest < std::numeric_limits<int16_t>::max()) {
    return static_cast<int16_t>(largest + 1);
  }
  // Nothing lies above the largest id: take the first unused one above
  // the least.
  for (int32_t id = kLeastId + 1; id <= std::numeric_limits<int16_t>::max();
       ++id) {
    if (index_->Find(type, id, 0) == nullptr) return static_cast<int16_t>(id);
  }
  // This replaces the kIffOk recorded above, so that the 0 returned is not taken for an id.
  SetResult(kIffNoSuchResource);
  return 0;
}

int32_t IffFile::GetFileName(BoundedString* name) const {
  if (!IsFileOpen()) return kIffNotOpen;
  name->Assign(file_->name.c_str());
  return kIffOk;
}

void IffFile::CloseFileAndIndex() {
  // Needs an open file, since the index is used unchecked; callers test IsFileOpen first.
  index_->Clear();
  index_.reset();
  GetFileService().CloseFile(file_);
  file_ = nullptr;
  writable_ = false;
}

int32_t IffFile::CloseResourceFile() {
  if (!IsFileOpen()) return SetResult(kIffNotOpen);
  // The file closes even when its write-back fails; the failure is the
  // result, so that nobody takes an unwritten file for a written one.
  int32_t code = writable_ && dirty_ ? WriteBack() : kIffOk;
  // The write-back above needs both the index and the handle, so this comes after it.
  CloseFileAndIndex();
  return SetResult(code);
}

int32_t IffFile::SuspendResourceFile() {
  if (!IsFileOpen()) return kIffNotOpen;
  // The name is copied while the handle still exists; ResumeResourceFile has nothing else to
  // reopen the file by.
  kept_name_.emplace(file_->name.c_str());
  int32_t code = writable_ && dirty_ ? WriteBack() : kIffOk;
  CloseFileAndIndex();
  return code;
}

int32_t IffFile::ResumeResourceFile() {
  std::optional<FileName> name;
  // Swapping empties the kept name, so each suspend allows one resume, even when the open below
  // fails.
  name.swap(kept_name_);
  if (!name || name->Length() == 0) return kIffCannotOpen;
  // Write access depends on what the file service allows now, not on how the file was open before
  // the suspend.
  int32_t code = OpenResourceFile(
      *name, GetFileService().CanWriteFile(name->Text()));
  // Has to follow OpenResourceFile, which sets this field to -1.
  first_fit_start_ = 0;
  return code;
}

}  // namespace strings
