// Writes resource files byte by byte from a description, for tests and for
// building sample files. It spells the format out itself, from the format
// document, and shares no code with the reader, so that the reader is tested
// against files that it did not write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace iff_testing {

// The four characters of a type in reading order, as one code.
uint32_t TypeCode(const std::string& four_characters);

struct Resource {
  uint32_t type = 0;
  int16_t id = 0;
  uint16_t flags = 0;
  std::string name;  // cut to 63 bytes when written
  std::string data;
  // The size field as written; by default 76 + the data size. Set it to make
  // a damaged resource.
  std::optional<int32_t> size_field;
};

class IffImage {
 public:
  // A file header of version 2.|minor_digit| with no map offset.
  explicit IffImage(char minor_digit = '5');

  // Each Add appends at the end and gives the offset of what it appended.
  int32_t Add(const Resource& resource);
  int32_t Add(const std::string& type, int16_t id, const std::string& data,
              uint16_t flags = 0x0010, const std::string& name = "");
  // A free block of |size| bytes, header included: type XXXX, flags 0x0004.
  int32_t AddFree(int32_t size);
  // A resource map listing every resource added so far (free blocks and
  // maps left out), with the given byte order; the header points at it.
  int32_t AddMap(bool big_endian = false);
  // A map resource with the given data; the header points at it.
  int32_t AddMapWithData(const std::string& data);
  // Bytes that belong to no resource, or a hand-made resource.
  int32_t AddBytes(const std::string& bytes);

  // The data of the map that AddMap would write now.
  std::string MapData(bool big_endian) const;
  void SetMapOffset(uint32_t offset);
  // Changes a byte of the file header (to damage it, or to set 60..63 of a
  // version 2.0 file).
  void SetHeaderByte(int offset, char value);

  const std::string& Bytes() const { return bytes_; }
  // Writes the bytes to |path| (a new file, replacing any); false on failure.
  bool WriteFile(const std::string& path) const;

 private:
  struct Listed {
    int32_t offset;
    uint32_t type;
    int16_t id;
    uint16_t flags;
    std::string name;
  };

  std::string bytes_;
  std::vector<Listed> listed_;  // live resources other than maps, in order
  int32_t free_bytes_ = 0;
};

}  // namespace iff_testing
