/*
 * Defaults for implementations that know no resource variants, plus two helpers, all built on the
 * virtual operations that an implementation supplies.
 */
#include "strings/iff/resource_file.h"

namespace strings {

MemBlock* ResourceFile::GetResourceVariant(uint32_t type, int16_t id,
                                           uint8_t variant,
                                           DataConversion conversion) {
  if (variant != 0) {
    SetResult(kIffNoVariants);
    return nullptr;
  }
  return GetResource(type, id, conversion);
}

uint8_t ResourceFile::GetVariant(const MemBlock*) { return 0; }

int32_t ResourceFile::AddResourceVariant(MemBlock* data, uint32_t type,
                                         int16_t id, const BoundedString&,
                                         uint8_t, bool little_endian) {
  // A nonzero variant is not refused here, whereas GetResourceVariant answers one with null and
  // kIffNoVariants.
  return AddResource(data, type, id, ResourceName(), little_endian);
}

int32_t ResourceFile::OpenForUpdate(const BoundedString& name) {
  return OpenResourceFile(name, true);
}

void ResourceFile::ReleaseAndFree(MemBlock* data) {
  // After a failed release the file may still own the block, so freeing it could leave the file a
  // dangling pointer.
  if (ReleaseResource(data) != kIffOk) return;
  FreeBlock(data);
  if (LastBlockError() != kBlockOk) SetResult(LastBlockError());
}

}  // namespace strings
