/*
 * Checks the writers of test files against bytes spelled out in hex, so that an error in a writer
 * is not hidden by a reader that shares it. The first two tests cover the file image and its map
 * in both byte orders, the last one the forms of string data.
 */
#include "strings/iff/testing/iff_image.h"

#include <gtest/gtest.h>

#include "strings/iff/testing/str_data.h"

namespace iff_testing {
namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// The bytes as the format document lays them out, written by hand.
TEST(IffImage, WritesTheDocumentedLayout) {
  IffImage image;
  image.Add("STR#", 0x0102, "ab", 0x0310, "n");
  image.AddFree(76);
  int32_t map = image.AddMap();
  const std::string& bytes = image.Bytes();
  // The file header takes 64 bytes, the first resource 76 + 2 and the free block 76, so the map
  // starts at 218, which is 0xda in the header field.
  EXPECT_EQ(map, 64 + 78 + 76);
  // The length 60 is given because the text holds a NUL, at which a plain C string would end.
  EXPECT_EQ(bytes.substr(0, 60),
            std::string("IFF FILE 2.5:TYPE FOLLOWED BY SIZE\0 QUARTZ LANTERN "
                        "& VORNE 1",
                        60));
  EXPECT_EQ(Hex(bytes.substr(60, 4)), "000000da");
  EXPECT_EQ(Hex(bytes.substr(64, 14)), "535452230000004e01020310" "6e00");
  EXPECT_EQ(bytes.substr(64 + 14, 62), std::string(62, '\0'));
  EXPECT_EQ(bytes.substr(64 + 76, 2), "ab");
  EXPECT_EQ(Hex(bytes.substr(142, 12)), "585858580000004c00000004");
  // The map block has size 0x72 = 114: its 76-byte header and 38 bytes of map data.
  EXPECT_EQ(Hex(bytes.substr(map, 12)), "72736d7000000072" "00000010");
  EXPECT_EQ(Hex(bytes.substr(map + 76)),
            "00000000" "00000000" "706d7372"  // mark, version, type code
            "4c000000" "01000000"             // free bytes, one type
            "23525453" "01000000"             // STR#, one entry
            "40000000" "0201" "1003"          // offset, id, flags
            "6e00");                          // "n" and its NUL: even
}

TEST(IffImage, BigEndianMapAndOldVersion) {
  IffImage image('0');
  image.Add("ABCD", -1, "", 0, "xy");
  image.AddMap(true);
  // Maps are not listed, so the data is the same after AddMap as before it.
  std::string data = image.MapData(true);
  EXPECT_EQ(image.Bytes()[11], '0');
  // The name "xy" and its NUL take 3 bytes, so one more zero makes the entry even; id -1 appears
  // as ffff.
  EXPECT_EQ(Hex(data.substr(12)),
            "00000000" "00000001" "41424344" "00000001"
            "00000040" "ffff" "0000" "787900" "00");
}

TEST(StrData, FormsAreLaidOutAsDocumented) {
  EXPECT_EQ(Hex(StrList({"A", ""})), "ffff0200" "4100" "00");
  EXPECT_EQ(Hex(StrList({"A"}, true)), "ffff0001" "4100");
  EXPECT_EQ(Hex(StrListWithComments({{"A", "c"}})), "feff0100" "4100" "6300");
  EXPECT_EQ(Hex(StrLanguages({{3, "A", ""}})), "fdff0100" "03" "4100" "00");
  EXPECT_EQ(Hex(StrCounted({"ab", ""})), "0200" "026162" "00");
}

}  // namespace
}  // namespace iff_testing
