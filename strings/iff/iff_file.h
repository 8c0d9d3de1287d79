// The resource file object: reads a resource file through the file service,
// indexes it from its resource map or, when it has no usable map, by
// walking its resources, and loads resources into memory blocks. With write
// access it also adds, rewrites, renames and removes resources, reusing the
// space of removed ones, and a changed file gets a new map when it is closed.
//
// Writes are ordered so that the file can be read, by walking it, after a
// stop at any point: the map offset of the file header is cleared before
// the first change, a resource's data is written before the header that
// makes it live, compaction moves each resource to its new place before its
// old place is freed, and the new map and the header that points at it are
// written last.
#pragma once

#include <cstdint>
#include <optional>

#include "strings/bounded_string.h"
#include "strings/iff/resource_file.h"
#include "strings/iff/resource_index.h"

class FileHandle;

namespace strings {

class IffFile final : public ResourceFile {
 public:
  IffFile() = default;
  IffFile(const IffFile&) = delete;
  IffFile& operator=(const IffFile&) = delete;
  ~IffFile() override;

  int32_t CreateResourceFile(const BoundedString& name) override;
  int32_t DeleteResourceFile(const BoundedString& name) override;
  int32_t OpenResourceFile(const BoundedString& name,
                           bool wants_write) override;
  int32_t SuspendResourceFile() override;
  int32_t ResumeResourceFile() override;
  int32_t CloseResourceFile() override;
  int32_t FlushResources() override;
  bool IsWritable() const override { return writable_; }
  int32_t GetFileName(BoundedString* name) const override;
  bool IsFileOpen() const override { return file_ != nullptr; }
  // The sum of the sizes of the file's free blocks (0 when closed).
  int32_t FreeBytes() const { return index_ ? index_->free_bytes : 0; }
  // The index of the open file, for listing it (null when closed).
  const ResourceIndex* Index() const { return index_ ? &*index_ : nullptr; }

  uint16_t CountTypes() override;
  uint32_t TypeAt(uint16_t position) override;
  uint16_t CountResources(uint32_t type) override;
  MemBlock* GetResource(uint32_t type, int16_t id,
                        DataConversion conversion) override;
  MemBlock* GetResourceByName(uint32_t type, const BoundedString& name,
                              DataConversion conversion) override;
  MemBlock* GetResourceAt(uint32_t type, uint16_t position,
                          DataConversion conversion) override;
  MemBlock* GetResourceVariant(uint32_t type, int16_t id, uint8_t variant,
                               DataConversion conversion) override;
  // GetResourceAt for every position of a type, also beyond the 16-bit
  // positions of the interface (a type with 65,536 or more resources).
  MemBlock* GetResourceAtPosition(uint32_t type, int32_t position,
                                  DataConversion conversion);
  int32_t GetResourceName(const MemBlock* data, BoundedString* name) override;
  uint32_t GetResourceType(const MemBlock* data) override;
  int32_t GetResourceId(const MemBlock* data, int16_t* id) override;
  int32_t ReservedQuery(const MemBlock* data, int16_t* value) override;
  uint8_t GetVariant(const MemBlock* data) override;
  int32_t MakeUniqueName(uint32_t type, BoundedString* name) override;
  int16_t NextFreeId(uint32_t type) override;
  int32_t ReleaseResource(MemBlock* data) override;
  int32_t ReservedAction(MemBlock* data) override;
  bool IsLittleEndianData(const MemBlock* data) override;

  int32_t SetResourceId(MemBlock* data, int16_t id) override;
  int32_t AddResource(MemBlock* data, uint32_t type, int16_t id,
                      const BoundedString& name, bool little_endian) override;
  int32_t AddResourceVariant(MemBlock* data, uint32_t type, int16_t id,
                             const BoundedString& name, uint8_t variant,
                             bool little_endian) override;
  int32_t WriteResource(MemBlock* data) override;
  int32_t RemoveResource(MemBlock* data) override;
  int32_t SetResourceIdAndName(MemBlock* data, int16_t id,
                               const BoundedString& name) override;

 private:
  // A resource header with its fields in machine order.
  struct ResourceHeader {
    uint32_t type;
    int32_t size;
    int16_t id;
    uint16_t flags;
    ResourceName name;
  };

  // Seeks to |offset| and reads |size| bytes; kIffShortRead when either
  // fails.
  int32_t ReadAt(int32_t offset, void* buffer, int32_t size);
  int32_t ReadResourceHeader(int32_t offset, ResourceHeader* header);
  // Checks the file header; gives the map offset it holds (0 for none).
  int32_t ReadFileHeader(uint32_t* map_offset);
  // Fills the index from the map at |map_offset|; false when the map
  // cannot be used.
  bool IndexFromMap(uint32_t map_offset);
  void IndexByWalk();
  int32_t LoadData(ResourceEntry* entry, DataConversion conversion,
                   uint32_t expected_type);
  // Loads |entry| (null when the lookup found none, with |missing| as the
  // code) and gives its data.
  MemBlock* Deliver(ResourceEntry* entry, int32_t missing,
                    DataConversion conversion, uint32_t type);
  // The entry that |data| belongs to, with kIffNotOpen or |missing| recorded
  // when there is none.
  ResourceEntry* EntryOf(const MemBlock* data, int32_t missing,
                         uint32_t* type = nullptr);
  void CloseFileAndIndex();

  // Writing (iff_file_write.cpp). Each gives a result code.
  // Seeks to |offset| and writes |size| bytes.
  int32_t WriteAt(int32_t offset, const void* buffer, int32_t size);
  int32_t WriteResourceHeader(int32_t offset, const ResourceHeader& header);
  // Writes a version 2.5 file header naming |map_offset| as the map; a map
  // that the header named before becomes a free block first.
  int32_t WriteFileHeader(int32_t map_offset);
  // Marks the file as changed and, before its first change, clears the map
  // offset of its header.
  int32_t BeginChange();
  int32_t FlushFile();
  // Both need an open file with write access.
  int32_t CheckWritable();
  // Writes |entry|'s data and then its header at |offset|, and flushes.
  int32_t WriteEntryAt(ResourceEntry* entry, uint32_t type, int32_t offset);
  // Writes |entry| into room found for it; the room stays free on failure.
  int32_t WriteEntryInNewRoom(ResourceEntry* entry, uint32_t type);
  // The write-back of a changed file at close: unwritten resources,
  // compaction when enough space is free, a new map.
  int32_t WriteBack();

  // Free space (iff_file_space.cpp).
  // Reads the header of the resource at |offset| of the run; |*run_ends| is
  // set when the run of resources ends there instead.
  int32_t ReadRunHeader(int64_t offset, ResourceHeader* header,
                        bool* run_ends);
  // Turns the resource at |offset| into a free block.
  int32_t MakeFreeBlock(int32_t offset);
  // Frees the resource's place in the file and its data block.
  int32_t FreeStorage(ResourceEntry* entry);
  // Finds room for |data_size| bytes of data, first fit from where the last
  // search ended, merging and splitting free blocks or appending at the end
  // of the run. The room is left as a free block of exactly the resource's
  // size at |*offset|, for the caller to write over.
  int32_t FindRoom(int32_t data_size, int32_t* offset);
  // Moves every live resource down over the free space and cuts the file.
  int32_t Compact();
  // Copies |count| bytes from |from| to |to| (ranges apart) through
  // |buffer|, a piece at a time.
  int32_t CopyBytes(int32_t from, int32_t to, int32_t count, MemBlock* buffer);

  FileHandle* file_ = nullptr;
  bool writable_ = false;
  std::optional<ResourceIndex> index_;
  int32_t first_fit_start_ = -1;
  int32_t header_map_offset_ = 0;
  bool dirty_ = false;
  std::optional<FileName> kept_name_;
};

}  // namespace strings
