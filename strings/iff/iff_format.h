// Constants of the resource file format (FORMAT.md beside this file).
#pragma once

#include <cstdint>

namespace strings {

// The four characters of a resource type, in reading order, as one code.
constexpr uint32_t MakeTypeCode(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

constexpr int32_t kFileHeaderSize = 64;
// The fixed text of the file header, version 2.5; the map offset follows.
constexpr char kFileHeaderText[] =
    "IFF FILE 2.5:TYPE FOLLOWED BY SIZE\0 QUARTZ LANTERN & VORNE 1";
constexpr int32_t kFileHeaderTextSize = 60;
static_assert(sizeof kFileHeaderText == kFileHeaderTextSize + 1, "60 bytes");
constexpr int32_t kMajorVersionOffset = 9;
constexpr int32_t kMinorVersionOffset = 11;
constexpr int32_t kMapOffsetOffset = 60;
constexpr char kMajorVersion = '2';
constexpr char kMinorVersionOld = '0';
constexpr char kMinorVersionMapped = '5';

constexpr int32_t kResourceHeaderSize = 76;
constexpr int32_t kResourceNameFieldSize = 64;
constexpr int32_t kFirstResourceOffset = 64;
constexpr int32_t kMaxResourceSize = 0x40000000;

constexpr uint16_t kFlagFree = 0x0004;
constexpr uint16_t kFlagLittleEndian = 0x0010;
constexpr int kVariantShift = 8;

constexpr uint32_t kTypeMap = MakeTypeCode("rsmp");
constexpr uint32_t kTypeFreeBlock = MakeTypeCode("XXXX");
constexpr uint32_t kTypeStringTable = MakeTypeCode("STR#");
constexpr int32_t kMapVersion = 0;

}  // namespace strings
