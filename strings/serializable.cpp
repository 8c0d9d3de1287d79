/*
 * Runs an object's own Stream to turn it into a block and back. SerializeToBlock calls it twice,
 * first to measure the fields and then to write them behind the header; DeserializeBlock calls it
 * once to read them. The version in the header is handed to Stream, so a record can choose its
 * fields by it.
 */
#include "strings/serializable.h"

#include <cstring>

namespace strings {

void Serializable::Stream(FieldStream&, int32_t) {}

uint32_t Serializable::TypeCode() const { return kDefaultSerialTypeCode; }

MemBlock* SerializeToBlock(Serializable& object, int32_t version) {
  FieldStream measure;
  object.Stream(measure, version);
  int32_t fields_size = measure.Position();
  MemBlock* block = NewBlock(kSerialHeaderSize + fields_size);
  if (block == nullptr) return nullptr;
  char* data = BlockData(block);
  uint32_t type_code = object.TypeCode();
  std::memset(data, 0, 4);
  std::memcpy(data + 4, &version, 4);
  std::memcpy(data + 8, &type_code, 4);
  // Stream must visit the same fields here as in the measuring pass, since the block was sized
  // from that.
  FieldStream write(FieldStream::modeWrite, data + kSerialHeaderSize,
                    fields_size, false);
  object.Stream(write, version);
  return block;
}

bool DeserializeBlock(Serializable& object, const MemBlock* block,
                      int32_t* version) {
  int32_t size = BlockSize(block);
  if (size < kSerialHeaderSize) return false;
  const char* data = BlockData(block);
  std::memcpy(version, data + 4, 4);
  // The stream only reads, so the buffer is never written through.
  FieldStream read(FieldStream::modeRead, const_cast<char*>(data) +
                   kSerialHeaderSize, size - kSerialHeaderSize, data[0] != 0);
  object.Stream(read, *version);
  return !read.Failed();
}

}  // namespace strings
