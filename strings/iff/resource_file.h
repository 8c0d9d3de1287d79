// The interface of a resource file: opening and closing, lookups of
// resources by type and id, name or position, loading their data into
// memory blocks, and the operations that change a file. Every operation
// records a result code (0 for success, the negative codes below) that
// LastResult() gives, except where a comment says otherwise.
#pragma once

#include <cstdint>

#include "strings/bounded_string.h"
#include "strings/mem_block.h"

namespace strings {

// Result codes of resource file operations.
constexpr int32_t kIffOk = 0;
constexpr int32_t kIffBadResource = -1;      // header at load time does not fit
constexpr int32_t kIffCannotDelete = -39;
constexpr int32_t kIffDeleteMissing = -40;
constexpr int32_t kIffCannotCreate = -42;
constexpr int32_t kIffCreateExists = -43;
constexpr int32_t kIffNotWritable = -45;
constexpr int32_t kIffShortWrite = -46;
constexpr int32_t kIffAlreadyOpen = -47;
constexpr int32_t kIffShortRead = -48;       // also a failed seek
constexpr int32_t kIffNotOpen = -49;
constexpr int32_t kIffCannotOpen = -50;      // also flush, length, resume
constexpr int32_t kIffNoVariants = -91;
constexpr int32_t kIffNotResourceFile = -93;
constexpr int32_t kIffNotSupported = -95;
constexpr int32_t kIffNoSuchResource = -98;  // by id, variant or position
constexpr int32_t kIffNoSuchName = -99;      // by name; data of no resource
constexpr int32_t kIffBadTypePosition = -100;

// Turns data stored big-endian into machine order, in place. Called only on
// data whose flags on disk lack the little-endian flag.
using DataConversion = void (*)(char* data, int32_t size);

class ResourceFile {
 public:
  // An implementation closes its file when destroyed open.
  virtual ~ResourceFile() = default;

  // These five give their code and leave LastResult() alone.
  virtual int32_t CreateResourceFile(const BoundedString& name) = 0;
  virtual int32_t DeleteResourceFile(const BoundedString& name) = 0;
  virtual int32_t OpenResourceFile(const BoundedString& name,
                                   bool wants_write) = 0;
  // Keeps the open file's name, then closes it.
  virtual int32_t SuspendResourceFile() = 0;
  // Opens the kept name again (and drops it).
  virtual int32_t ResumeResourceFile() = 0;

  virtual int32_t CloseResourceFile() = 0;
  virtual int32_t FlushResources() = 0;
  // These three record nothing.
  virtual bool IsWritable() const = 0;
  virtual int32_t GetFileName(BoundedString* name) const = 0;
  virtual bool IsFileOpen() const = 0;

  virtual uint16_t CountTypes() = 0;
  // |position| counts from 1.
  virtual uint32_t TypeAt(uint16_t position) = 0;
  // Resources of |type|, all variants counted.
  virtual uint16_t CountResources(uint32_t type) = 0;

  // Lookups give the loaded data, which stays owned by the file until it is
  // released, or null. Loading the same resource again gives the same block.
  virtual MemBlock* GetResource(uint32_t type, int16_t id,
                                DataConversion conversion) = 0;
  virtual MemBlock* GetResourceByName(uint32_t type, const BoundedString& name,
                                      DataConversion conversion) = 0;
  virtual MemBlock* GetResourceAt(uint32_t type, uint16_t position,
                                  DataConversion conversion) = 0;
  // By default only variant 0 is known.
  virtual MemBlock* GetResourceVariant(uint32_t type, int16_t id,
                                       uint8_t variant,
                                       DataConversion conversion);

  // Questions about the resource that |data| was loaded from.
  virtual int32_t GetResourceName(const MemBlock* data,
                                  BoundedString* name) = 0;
  virtual uint32_t GetResourceType(const MemBlock* data) = 0;
  virtual int32_t GetResourceId(const MemBlock* data, int16_t* id) = 0;
  virtual int32_t ReservedQuery(const MemBlock* data, int16_t* value) = 0;
  virtual uint8_t GetVariant(const MemBlock* data);

  // Makes |name| unique among the resources of |type| by appending a number.
  virtual int32_t MakeUniqueName(uint32_t type, BoundedString* name) = 0;
  // One more than the largest id of |type|, and at least 129.
  virtual int16_t NextFreeId(uint32_t type) = 0;
  // Hands |data| over to the caller, who then frees it.
  virtual int32_t ReleaseResource(MemBlock* data) = 0;
  virtual int32_t ReservedAction(MemBlock* data) = 0;
  virtual bool IsLittleEndianData(const MemBlock* data) = 0;

  // Operations that change the file.
  virtual int32_t SetResourceId(MemBlock* data, int16_t id) = 0;
  virtual int32_t AddResource(MemBlock* data, uint32_t type, int16_t id,
                              const BoundedString& name,
                              bool little_endian) = 0;
  // By default the name and the variant are dropped.
  virtual int32_t AddResourceVariant(MemBlock* data, uint32_t type, int16_t id,
                                     const BoundedString& name,
                                     uint8_t variant, bool little_endian);
  virtual int32_t WriteResource(MemBlock* data) = 0;
  virtual int32_t RemoveResource(MemBlock* data) = 0;
  virtual int32_t SetResourceIdAndName(MemBlock* data, int16_t id,
                                       const BoundedString& name) = 0;

  int32_t LastResult() const { return last_result_; }
  // Opens |name| asking for write access (read-only when refused).
  int32_t OpenForUpdate(const BoundedString& name);
  // Releases |data| and frees it; a block error becomes the last result.
  void ReleaseAndFree(MemBlock* data);

 protected:
  // Records |code| as the last result and gives it.
  int32_t SetResult(int32_t code) { return last_result_ = code; }

 private:
  int32_t last_result_ = kIffOk;
};

}  // namespace strings
