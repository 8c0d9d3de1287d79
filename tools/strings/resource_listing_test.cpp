/*
 * These tests pin the exact text of ListResources and the outcomes and messages of OpenForReading.
 * Most build an image in memory, write it to test.iff and open that; the test of many resources
 * hands its image to a fake platform instead. The expected offsets and sizes follow from a 64-byte
 * file header and 76 bytes of header per resource, so a change to the image builder's layout shows
 * up here as well.
 */
#include "tools/strings/resource_listing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/scratch_folder.h"
#include "testing/fake_platform.h"

namespace strings_tool {
namespace {

using iff_testing::IffImage;

class ResourceListingTest : public ::testing::Test {
 protected:
  // Binary mode keeps the bytes as given, since a newline translation would shift every offset
  // after it.
  void Write(const std::string& bytes) {
    std::FILE* out = std::fopen("test.iff", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  // Declared before the reader, so it is destroyed after it.
  iff_testing::ScratchFolder folder;
  strings::IffFile file;
};

// Lines are grouped by type, in the order in which each type first appears, so STR# 7 comes before
// the TEXT resource added ahead of it.
TEST_F(ResourceListingTest, ListsEveryResourceInIndexOrder) {
  IffImage image;
  image.Add("STR#", 0, "strings", 0x0010, "Messages");
  // The gap moves what follows: the first resource ends at 64 + 76 + 7 = 147, so the next one
  // starts at 247.
  image.AddFree(100);
  image.Add("TEXT", -3, "big-endian text", 0x0300, "third variant");
  image.Add("STR#", 7, "more", 0x0011, std::string("odd\x01name", 8));
  image.Add("\x01\x02\x03\x04", 1, "");
  // Its size cannot be believed, so the listing must show the error code in that column and still
  // count the resource.
  iff_testing::Resource damaged;
  damaged.type = iff_testing::TypeCode("DAMG");
  damaged.size_field = 5000;  // runs past the end of the file
  image.Add(damaged);
  image.AddMap();
  Write(image.Bytes());
  std::string problem;
  ASSERT_EQ(OpenForReading("test.iff", &file, &problem), OpenOutcome::kOpen);
  EXPECT_EQ(ListResources(&file),
            "TYPE      ID  VARIANT  FLAGS     OFFSET      SIZE  NAME\n"
            "STR#       0        0  0x0010         64        83  Messages\n"
            "STR#       7        0  0x0011        338        80  odd\\x01name\n"
            "TEXT      -3        3  0x0300        247        91  third variant\n"
            "\\x01\\x02\\x03\\x04       1        0  0x0010        418        76  \n"
            "DAMG       0        0  0x0000        494  error -48  \n"
            "5 resources, 100 free bytes\n");
}

// Positions of a type go beyond 16 bits; the file is held in memory, so
// that reading 70,000 resources costs little.
TEST(ResourceListingOfManyTest, ListsTypesOf65536AndMoreResources) {
  // More than 65,536 resources of one type, so a position cut to 16 bits would show an earlier
  // resource again.
  constexpr int kCount = 70000;
  IffImage image;
  for (int i = 0; i < kCount; ++i) {
    // Ids wrap at 16 bits: resource 65535 gets -1 and resource 69999 gets 69999 - 65536 = 4463.
    image.Add("TEXT", static_cast<int16_t>(i), i == kCount - 1 ? "last" : "");
  }
  fakes::FakePlatform fake;
  fake.files.AddFile("C:\\Package\\many.iff", image.Bytes());
  strings::IffFile file;
  std::string problem;
  ASSERT_EQ(OpenForReading("many.iff", &file, &problem), OpenOutcome::kOpen)
      << problem;
  const std::string listing = ListResources(&file);
  std::vector<std::string> lines;
  // Each pass takes the text up to the next newline and goes on just after it; the listing's
  // closing newline brings the start to the end and stops the loop.
  for (size_t start = 0; start < listing.size();) {
    const size_t end = listing.find('\n', start);
    lines.push_back(listing.substr(start, end - start));
    start = end + 1;
  }
  // The heading and the closing count make up the two extra lines.
  ASSERT_EQ(lines.size(), kCount + 2u);
  // The 65,536th resource, whose position no longer fits 16 bits, and the
  // last one, with its data loaded.
  EXPECT_EQ(lines[65536],
            "TEXT      -1        0  0x0010    4980724        76  ");
  EXPECT_EQ(lines[kCount],
            "TEXT    4463        0  0x0010    5319988        80  ");
  EXPECT_EQ(lines[kCount + 1], "70000 resources, 0 free bytes");
}

TEST_F(ResourceListingTest, SaysWhyAFileIsNotAResourceFile) {
  // An image with nothing added is just the valid header; each case shortens it or changes bytes
  // in place, so that one check at a time fails.
  std::string header = IffImage().Bytes();
  const struct {
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"", "test.iff is not a resource file: it is 0 bytes long, shorter "
           "than the 64-byte file header"},
      {header.substr(0, 63), "test.iff is not a resource file: it is 63 "
                             "bytes long, shorter than the 64-byte file "
                             "header"},
      {header.substr(0, 59) + "2" + header.substr(60),
       "test.iff is not a resource file: its header differs from a "
       "resource file's at byte 59"},
      {header.substr(0, 11) + "1" + header.substr(12),
       "test.iff is not a resource file: its version 2.1 is neither 2.0 nor "
       "2.5"},
      {"\x89PNG" + header.substr(4),
       "test.iff is not a resource file: its header differs from a "
       "resource file's at byte 0"},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    std::string problem;
    // A new reader for each case, so that nothing carries over from the one before.
    strings::IffFile reader;
    EXPECT_EQ(OpenForReading("test.iff", &reader, &problem),
              OpenOutcome::kNotResourceFile);
    EXPECT_EQ(problem, c.problem);
  }
  std::string problem;
  EXPECT_EQ(OpenForReading("missing.iff", &file, &problem),
            OpenOutcome::kCannotRead);
  EXPECT_EQ(problem, "cannot open missing.iff: the file does not exist (error 2)");
}

}  // namespace
}  // namespace strings_tool
