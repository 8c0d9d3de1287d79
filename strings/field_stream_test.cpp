/*
 * Runs records through measuring, writing and reading streams and checks positions, bytes and the
 * failed state. StreamRecord serves all three modes, so one field order is used throughout.
 */
#include "strings/field_stream.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace strings {
namespace {

// One 32-bit field, one 16-bit field and a text.
void StreamRecord(FieldStream& stream, int32_t* a, int16_t* b,
                  BoundedString* text) {
  stream.StreamInt32(a, 1);
  stream.StreamInt16(b, 1);
  stream.StreamText(text);
}

TEST(FieldStream, MeasuringCountsTextNulAndPad) {
  int32_t a = 0;
  int16_t b = 0;
  for (const char* text : {"abc", "ab"}) {
    ResourceName name(text);
    FieldStream measure;
    StreamRecord(measure, &a, &b, &name);
    // "abc" takes 4 + 2 + 3 + 1 = 10 bytes; "ab" takes 9 and gets a pad byte, which also makes 10.
    EXPECT_EQ(measure.Position(), 10) << text;
    EXPECT_FALSE(measure.Failed());
  }
}

TEST(FieldStream, WrittenRecordReadsBackInBothByteOrders) {
  for (bool swap : {false, true}) {
    char buffer[16];
    // The 0x77 filling tells a pad byte written as 0 from one left alone, and shows any write past
    // the capacity.
    std::memset(buffer, 0x77, sizeof buffer);
    int32_t a = 0x01020304;
    int16_t b = -2;
    ResourceName name("ab");
    FieldStream write(FieldStream::modeWrite, buffer, 10, swap);
    StreamRecord(write, &a, &b, &name);
    EXPECT_FALSE(write.Failed());
    // The low byte 0x04 comes first unswapped on a little-endian machine, which this expectation
    // relies on.
    EXPECT_EQ(buffer[0], swap ? 0x01 : 0x04);
    EXPECT_EQ(buffer[9], 0) << "pad byte";
    EXPECT_EQ(buffer[10], 0x77) << "nothing past the capacity";

    int32_t a2 = 0;
    int16_t b2 = 0;
    ResourceName name2;
    FieldStream read(FieldStream::modeRead, buffer, 10, swap);
    StreamRecord(read, &a2, &b2, &name2);
    EXPECT_FALSE(read.Failed());
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    EXPECT_STREQ(name2.Text(), "ab");
  }
}

TEST(FieldStream, SwappedFieldReadsReversed) {
  char bytes[] = {0x00, 0x00, 0x01, 0x00};
  int32_t value = 0;
  FieldStream read(FieldStream::modeRead, bytes, 4, true);
  read.StreamInt32(&value, 1);
  // Reversed, the bytes are 00 01 00 00, which is 256 on a little-endian machine.
  EXPECT_EQ(value, 256);
}

TEST(FieldStream, ReadingPastCapacityFailsAndReadsZero) {
  char bytes[] = {1, 0, 0, 0, 2, 0};
  int32_t values[2] = {7, 7};
  FieldStream read(FieldStream::modeRead, bytes, 6, false);
  read.StreamInt32(values, 2);
  EXPECT_TRUE(read.Failed());
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 0);
  // The second value needs 4 bytes where 2 remain, but the position still moves from 4 to 8.
  EXPECT_EQ(read.Position(), 8);
  // Once failed, later fields that would fit are not read either.
  int16_t later = 7;
  FieldStream after(FieldStream::modeRead, bytes, 6, false);
  after.StreamInt32(values, 2);
  after.StreamInt16(&later, 1);
  EXPECT_EQ(later, 0);
}

TEST(FieldStream, WritingPastCapacityWritesNothingBeyond) {
  std::vector<char> buffer(8, 0x55);
  int32_t values[2] = {-1, -1};
  // The capacity is 6 while the vector holds 8 bytes, so the bytes behind the capacity can be
  // inspected.
  FieldStream write(FieldStream::modeWrite, buffer.data(), 6, false);
  write.StreamInt32(values, 2);
  EXPECT_TRUE(write.Failed());
  // Two bytes of the second value would have fitted, but a field is written whole or not at all.
  EXPECT_EQ(buffer[4], 0x55);
  EXPECT_EQ(buffer[7], 0x55);
}

TEST(FieldStream, TextWithoutNulOrTooLongFails) {
  std::vector<char> too_long(64, 'y');  // one byte too many for a name
  too_long.push_back('\0');
  struct Case {
    std::vector<char> bytes;
    bool fails;
  } cases[] = {
      {{'a', 'b', 'c'}, true},  // runs into the end
      {too_long, true},
      {{}, true},  // nothing left
      {{'a', '\0'}, false},
  };
  for (Case& c : cases) {
    // Starting from "old" shows that a failed read empties the string instead of keeping its
    // former text.
    ResourceName name("old");
    // For the empty vector data() may be null; with capacity 0 the stream fails before it uses the
    // pointer.
    FieldStream read(FieldStream::modeRead, c.bytes.data(),
                     static_cast<int32_t>(c.bytes.size()), false);
    read.StreamText(&name);
    EXPECT_EQ(read.Failed(), c.fails) << c.bytes.size();
    EXPECT_STREQ(name.Text(), c.fails ? "" : "a");
  }
}

}  // namespace
}  // namespace strings
