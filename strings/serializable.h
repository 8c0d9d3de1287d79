// Objects that turn themselves into a block of fields and back, and the two
// operations that do it. A serialized block is a 12-byte header (a byte-order
// mark, three zero bytes, the version and the type code, both 32-bit in
// machine order) followed by the fields in the order of the object's Stream.
#pragma once

#include <cstdint>

#include "strings/field_stream.h"
#include "strings/mem_block.h"

namespace strings {

// The type code of an object that names no type of its own: "Rcon".
constexpr uint32_t kDefaultSerialTypeCode = 0x52636F6E;
constexpr int32_t kSerialHeaderSize = 12;

class Serializable {
 public:
  virtual ~Serializable() = default;
  // Passes each field, in a fixed order, to |stream|; the same code reads,
  // writes and measures according to the stream's mode.
  virtual void Stream(FieldStream& stream, int32_t version);
  virtual uint32_t TypeCode() const;
};

// A new block holding |object|'s fields, or null when memory runs out.
MemBlock* SerializeToBlock(Serializable& object, int32_t version);

// Fills |object| from |block| and stores the block's version in |version|.
// False when the block is shorter than its header or its fields run past
// its end: the object then holds a damaged record and must not be used.
bool DeserializeBlock(Serializable& object, const MemBlock* block,
                      int32_t* version);

}  // namespace strings
