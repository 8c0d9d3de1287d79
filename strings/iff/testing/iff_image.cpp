/*
 * Builds a resource file in one growing string: a 64-byte file header, then blocks that Add writes
 * as a 76-byte header and the data. Along the way Add records the live resources and the sum of
 * the free bytes, and MapData turns these two records into a map. AddMap therefore has to come
 * after the resources that it should list. Block headers are big-endian throughout; the byte order
 * can be chosen for map data alone.
 */
#include "strings/iff/testing/iff_image.h"

#include <fstream>

namespace iff_testing {

namespace {

const uint32_t kMapType = 0x72736D70;  // "rsmp"

void PutBig(std::string* out, uint32_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
    out->push_back(static_cast<char>(value >> shift & 0xFF));
  }
}

void Put(std::string* out, uint32_t value, int width, bool big_endian) {
  if (big_endian) {
    PutBig(out, value, width);
    return;
  }
  for (int i = 0; i < width; ++i) {
    out->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  }
}

// At most 63 bytes are kept, so that the 64-byte name field ends in at least one NUL once Add has
// padded it.
std::string CutName(const std::string& name) {
  std::string cut = name.substr(0, name.find('\0'));
  return cut.substr(0, 63);
}

}  // namespace

// "STR#" gives 0x53545223. Fewer than four characters make at() throw std::out_of_range;
// characters after the fourth are ignored.
uint32_t TypeCode(const std::string& four_characters) {
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) {
    code = code << 8 | static_cast<unsigned char>(four_characters.at(i));
  }
  return code;
}

IffImage::IffImage(char minor_digit) {
  // The text takes 12 + 22 + 1 + 25 = 60 bytes, which puts the minor digit at index 11 and the map
  // offset at 60 to 63.
  bytes_ = std::string("IFF FILE 2.") + minor_digit + ":TYPE FOLLOWED BY SIZE";
  bytes_.push_back('\0');
  bytes_ += " QUARTZ LANTERN & VORNE 1";
  bytes_.append(4, '\0');
}

int32_t IffImage::Add(const Resource& resource) {
  int32_t offset = static_cast<int32_t>(bytes_.size());
  std::string name = CutName(resource.name);
  PutBig(&bytes_, resource.type, 4);
  // An explicit size field changes the number written, not the data: all of it is still appended,
  // and the next offset follows from the real length.
  int32_t size = resource.size_field.value_or(
      76 + static_cast<int32_t>(resource.data.size()));
  PutBig(&bytes_, static_cast<uint32_t>(size), 4);
  PutBig(&bytes_, static_cast<uint16_t>(resource.id), 2);
  PutBig(&bytes_, resource.flags, 2);
  bytes_ += name;
  bytes_.append(64 - name.size(), '\0');
  bytes_ += resource.data;
  // The flag is tested before the type, so a map marked free counts as free bytes. The sum takes
  // the size as written, even an overridden one.
  if (resource.flags & 0x0004) {
    free_bytes_ += size;
  } else if (resource.type != kMapType) {
    listed_.push_back(
        {offset, resource.type, resource.id, resource.flags, name});
  }
  return offset;
}

int32_t IffImage::Add(const std::string& type, int16_t id,
                      const std::string& data, uint16_t flags,
                      const std::string& name) {
  Resource resource;
  resource.type = TypeCode(type);
  resource.id = id;
  resource.flags = flags;
  resource.name = name;
  resource.data = data;
  return Add(resource);
}

int32_t IffImage::AddFree(int32_t size) {
  Resource free_block;
  free_block.type = TypeCode("XXXX");
  free_block.flags = 0x0004;
  // The size must be at least 76: a smaller one would turn into a huge unsigned count.
  free_block.data.assign(size - 76, '\0');
  return Add(free_block);
}

std::string IffImage::MapData(bool big_endian) const {
  std::string data;
  data.push_back(big_endian ? 1 : 0);
  data.append(3, '\0');
  Put(&data, 0, 4, false);
  // The type code stays little-endian (70 6d 73 72) whichever order the fields after it take.
  Put(&data, kMapType, 4, false);
  std::vector<uint32_t> types;
  for (const Listed& listed : listed_) {
    bool known = false;
    // Types keep the order in which they first appear, and the entries are then grouped under
    // them.
    for (uint32_t type : types) known = known || type == listed.type;
    if (!known) types.push_back(listed.type);
  }
  Put(&data, static_cast<uint32_t>(free_bytes_), 4, big_endian);
  Put(&data, static_cast<uint32_t>(types.size()), 4, big_endian);
  for (uint32_t type : types) {
    uint32_t count = 0;
    for (const Listed& listed : listed_) count += listed.type == type;
    Put(&data, type, 4, big_endian);
    Put(&data, count, 4, big_endian);
    for (const Listed& listed : listed_) {
      if (listed.type != type) continue;
      Put(&data, static_cast<uint32_t>(listed.offset), 4, big_endian);
      Put(&data, static_cast<uint16_t>(listed.id), 2, big_endian);
      Put(&data, listed.flags, 2, big_endian);
      data += listed.name;
      data.push_back('\0');
      // Every name ends on an even position counted from the fields.
      if ((data.size() - 12) % 2 != 0) data.push_back('\0');
    }
  }
  return data;
}

int32_t IffImage::AddMap(bool big_endian) {
  return AddMapWithData(MapData(big_endian));
}

int32_t IffImage::AddMapWithData(const std::string& data) {
  Resource map;
  map.type = kMapType;
  map.flags = 0x0010;
  map.data = data;
  int32_t offset = Add(map);
  SetMapOffset(static_cast<uint32_t>(offset));
  return offset;
}

int32_t IffImage::AddBytes(const std::string& bytes) {
  int32_t offset = static_cast<int32_t>(bytes_.size());
  bytes_ += bytes;
  return offset;
}

void IffImage::SetMapOffset(uint32_t offset) {
  std::string field;
  PutBig(&field, offset, 4);
  // Four bytes replace four, so offsets already given out stay valid.
  bytes_.replace(60, 4, field);
}

void IffImage::SetHeaderByte(int offset, char value) { bytes_[offset] = value; }

bool IffImage::WriteFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  // Closing flushes what is still buffered, so a failure at that point also makes the result
  // false.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace iff_testing
