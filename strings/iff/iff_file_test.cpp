/*
 * Exercises opening, indexing, lookup and loading of resource files through IffFile. A test builds
 * an IffImage, writes it as "test.iff" in the scratch folder, opens it with the fixture's file
 * object and compares results, often as one flat listing of the index. The index can come from a
 * map stored in the file or from a walk over the resources, and several tests damage the map to
 * show that both ways give the same listing. Loaded blocks stay with the open file until they are
 * released, so tests that keep a block release it first and free it themselves. Results are read
 * through LastResult, which later calls overwrite, so it is checked right after the call it
 * belongs to.
 */
#include "strings/iff/iff_file.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "strings/iff/iff_format.h"
#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/scratch_folder.h"

namespace strings {
namespace {

using iff_testing::IffImage;
using iff_testing::TypeCode;

// The constants hold type codes as IffFile takes them, while IffImage takes the four letters as
// text and does its own coding.
const uint32_t kStr = MakeTypeCode("STR#");
const uint32_t kText = MakeTypeCode("TEXT");

// A global, because the conversion is passed as a plain function and has no other place to count;
// SetUp sets it back to 0 so that counts do not carry over between tests.
int conversions = 0;
// Stands in for a byte-order conversion. Overwriting the first byte makes a conversion visible in
// the data, so "big" becomes "Cig". The size check matters for an empty resource, whose block has
// no byte to write.
void CountingConversion(char* data, int32_t size) {
  ++conversions;
  if (size > 0) data[0] = 'C';
}

// Copies by block size and not up to a zero byte, so embedded zeros and empty blocks compare
// correctly.
std::string DataOf(const MemBlock* block) {
  return std::string(BlockData(block), BlockSize(block));
}

class IffFileTest : public ::testing::Test {
 protected:
  void SetUp() override { conversions = 0; }

  // Returns void because ASSERT_NE needs that; a failed assertion leaves this function but not the
  // test that called it.
  static void WriteBytes(const std::string& bytes) {
    std::FILE* out = std::fopen("test.iff", "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  // Writes |image| as "test.iff" and opens it.
  int32_t Open(const IffImage& image, bool wants_write = false) {
    // EXPECT and not ASSERT, since this function returns a value. The file is written anew on each
    // call, so an earlier case in a loop leaves nothing behind.
    EXPECT_TRUE(image.WriteFile("test.iff"));
    return file.OpenResourceFile(FileName("test.iff"), wants_write);
  }

  // Every resource of the open file as "type/id/variant/name" and the
  // loaded data, in index order.
  std::vector<std::string> Listing() {
    // Positions start at 1 for types and resources alike. Passing no conversion keeps the data
    // exactly as it is in the file, which the damage test relies on when it searches for the data
    // among the file's bytes.
    std::vector<std::string> listing;
    for (uint16_t t = 1; t <= file.CountTypes(); ++t) {
      uint32_t type = file.TypeAt(t);
      for (uint16_t p = 1; p <= file.CountResources(type); ++p) {
        MemBlock* data = file.GetResourceAt(type, p, nullptr);
        std::string line = std::to_string(type) + "/";
        if (data == nullptr) {
          // A load that fails becomes a line without an equals sign, and the loop goes on to the
          // next resource. LastResult must be read here, before another call replaces it.
          listing.push_back(line + "error " + std::to_string(file.LastResult()));
          continue;
        }
        int16_t id = 0;
        ResourceName name;
        file.GetResourceId(data, &id);
        file.GetResourceName(data, &name);
        line += std::to_string(id) + "/" + std::to_string(file.GetVariant(data)) +
                "/" + name.Text() + "=" + DataOf(data);
        listing.push_back(line);
      }
    }
    return listing;
  }

  // Members are destroyed in reverse order, so the file is closed before the scratch folder goes
  // away.
  iff_testing::ScratchFolder folder;
  IffFile file;
};

// A file with two types, a free block, variants and names.
IffImage SampleImage(char minor = '5') {
  // The minor character goes into the version in the file header: with '5' the map offset field
  // counts, with '0' it is ignored.
  IffImage image(minor);
  // In the flags 0x0310 the high byte is the variant, 3, and the bit 0x0010 marks little-endian
  // data. The resource takes 76 header bytes and 4 data bytes, so it covers offsets 64 to 143.
  image.Add("STR#", 0, "zero", 0x0310, "Messages");
  // Starts at offset 144. The 200 bytes include the block's own header and are what FreeBytes
  // reports.
  image.AddFree(200);
  image.Add("TEXT", 7, "seven", 0x0010, "notes");
  image.Add("STR#", 0, "plain", 0x0010, "other");
  // Neither data nor name: it serves the tests of empty blocks and of searching for an empty name.
  image.Add("STR#", 300, "", 0x0010);
  return image;
}

// Types stand in the order of their first appearance and resources in file order within a type, so
// the three STR# entries come together although the TEXT resource lies between them in the file.
const std::vector<std::string> kSampleListing = {
    std::to_string(kStr) + "/0/3/Messages=zero",
    std::to_string(kStr) + "/0/0/other=plain",
    std::to_string(kStr) + "/300/0/=",
    std::to_string(kText) + "/7/0/notes=seven",
};

TEST_F(IffFileTest, EmptyFileHasNoResources) {
  for (char minor : {'0', '5'}) {
    ASSERT_EQ(Open(IffImage(minor)), kIffOk);
    EXPECT_EQ(file.CountTypes(), 0);
    EXPECT_EQ(file.GetResource(kStr, 0, nullptr), nullptr);
    EXPECT_EQ(file.LastResult(), kIffNoSuchResource);
    EXPECT_EQ(file.CloseResourceFile(), kIffOk);
  }
}

TEST_F(IffFileTest, WalkAndMapGiveTheSameIndex) {
  IffImage walked = SampleImage();
  ASSERT_EQ(Open(walked), kIffOk);
  EXPECT_EQ(Listing(), kSampleListing);
  EXPECT_EQ(file.FreeBytes(), 200);
  file.CloseResourceFile();

  // A map may be stored in either byte order, and both must give what the walk gave, the free byte
  // count included.
  for (bool big_endian : {false, true}) {
    IffImage mapped = SampleImage();
    mapped.AddMap(big_endian);
    ASSERT_EQ(Open(mapped), kIffOk);
    EXPECT_EQ(Listing(), kSampleListing) << big_endian;
    EXPECT_EQ(file.FreeBytes(), 200);
    file.CloseResourceFile();
  }
}

TEST_F(IffFileTest, IndexComesFromTheMapWhenItIsValid) {
  // The map lists only what was added before it; the walk would also find
  // the resource after it.
  IffImage image;
  image.Add("TEXT", 1, "listed");
  image.AddMap();
  image.Add("TEXT", 2, "unlisted");
  ASSERT_EQ(Open(image), kIffOk);
  EXPECT_EQ(file.CountResources(kText), 1);
}

TEST_F(IffFileTest, OldVersionIgnoresTheMapOffsetField) {
  IffImage image = SampleImage('0');
  // The offset points far outside the file. Version '0' has to reach the full listing by walking
  // without looking at it.
  image.SetMapOffset(0x12345678);
  ASSERT_EQ(Open(image), kIffOk);
  EXPECT_EQ(Listing(), kSampleListing);
}

TEST_F(IffFileTest, ForeignHeaderIsRefusedAndClosed) {
  // The bytes at 9 and 11 get other digits here, so a version that is well formed but different is
  // refused too; the loop below leaves these two out. It stops at 59, so the last four of the 64
  // header bytes are not touched.
  std::vector<std::pair<int, char>> damages = {{9, '3'}, {11, '1'}, {10, ','}};
  for (int i = 0; i < 60; ++i) {
    if (i != 9 && i != 11) damages.push_back({i, 'q'});
  }
  for (auto [offset, value] : damages) {
    IffImage image = SampleImage();
    image.SetHeaderByte(offset, value);
    EXPECT_EQ(Open(image), kIffNotResourceFile) << offset;
    EXPECT_FALSE(file.IsFileOpen());
    // CountTypes on a closed file sets the result to kIffNotOpen, replacing the code from the
    // failed open, which is why that code is checked from the return value above.
    EXPECT_EQ(file.CountTypes(), 0);
    EXPECT_EQ(file.LastResult(), kIffNotOpen);
  }
}

TEST_F(IffFileTest, MissingOrShortFileCannotBeOpened) {
  EXPECT_EQ(file.OpenResourceFile(FileName("absent.iff"), true),
            kIffCannotOpen);
  EXPECT_FALSE(file.IsFileOpen());
  EXPECT_EQ(file.GetResource(kStr, 0, nullptr), nullptr);
  EXPECT_EQ(file.LastResult(), kIffNotOpen);
  // One byte less than the 64-byte file header. The file exists and can be opened by the system,
  // so the result is a short read and not kIffCannotOpen.
  WriteBytes(IffImage().Bytes().substr(0, 63));
  EXPECT_EQ(file.OpenResourceFile(FileName("test.iff"), false), kIffShortRead);
  EXPECT_FALSE(file.IsFileOpen());
}

TEST_F(IffFileTest, VariantsAreFoundWithFallbackToThePlainResource) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  EXPECT_EQ(DataOf(file.GetResource(kStr, 0, nullptr)), "plain");
  EXPECT_EQ(DataOf(file.GetResourceVariant(kStr, 0, 3, nullptr)), "zero");
  // Variant 5 does not exist for id 0, so the search falls back to variant 0. Id 1 below has no
  // plain resource to fall back to and fails.
  EXPECT_EQ(DataOf(file.GetResourceVariant(kStr, 0, 5, nullptr)), "plain");
  EXPECT_EQ(file.GetResourceVariant(kStr, 1, 3, nullptr), nullptr);
  EXPECT_EQ(file.LastResult(), kIffNoSuchResource);
}

// With the same type, id and variant twice, the index keeps file order and the search stops at the
// first match.
TEST_F(IffFileTest, FirstOfTwoEqualResourcesWins) {
  IffImage image;
  image.Add("TEXT", 4, "first");
  image.Add("TEXT", 4, "second");
  ASSERT_EQ(Open(image), kIffOk);
  EXPECT_EQ(DataOf(file.GetResource(kText, 4, nullptr)), "first");
}

TEST_F(IffFileTest, NamesMatchWithoutCaseAndOnlyThePlainVariant) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  EXPECT_EQ(DataOf(file.GetResourceByName(kStr, ResourceName("OTHER"),
                                          nullptr)),
            "plain");
  struct Case {
    const char* name;
    uint32_t type;
  } absent[] = {{"Messages", kStr}, {"", kStr}, {"notes", kStr},
                {"other", kText}};
  // "Messages" exists only as variant 3, the empty name matches nothing although resource 300 has
  // no name, and the last two names belong to the other type.
  for (const Case& c : absent) {
    EXPECT_EQ(file.GetResourceByName(c.type, ResourceName(c.name), nullptr),
              nullptr)
        << c.name;
    EXPECT_EQ(file.LastResult(), kIffNoSuchName);
  }
}

TEST_F(IffFileTest, PositionsCountFromOne) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  EXPECT_EQ(file.TypeAt(2), kText);
  EXPECT_EQ(file.TypeAt(3), 0u);
  EXPECT_EQ(file.LastResult(), kIffBadTypePosition);
  EXPECT_EQ(file.TypeAt(0), 0u);
  EXPECT_EQ(file.LastResult(), kIffBadTypePosition);
  EXPECT_EQ(file.CountResources(kStr), 3);
  EXPECT_EQ(file.CountResources(MakeTypeCode("none")), 0);
  // STR# has three resources, so 0 and 4 are the nearest positions outside the range on both
  // sides.
  for (uint16_t position : {0, 4}) {
    EXPECT_EQ(file.GetResourceAt(kStr, position, nullptr), nullptr);
    EXPECT_EQ(file.LastResult(), kIffNoSuchResource);
  }
}

TEST_F(IffFileTest, ConversionRunsOnlyForBigEndianDataOncePerLoad) {
  IffImage image;
  // Flags 0 mean big-endian data, the kind that is handed to the conversion.
  image.Add("TEXT", 1, "big", 0);
  image.Add("TEXT", 2, "little", 0x0010);
  ASSERT_EQ(Open(image), kIffOk);
  MemBlock* little = file.GetResource(kText, 2, CountingConversion);
  EXPECT_EQ(DataOf(little), "little");
  EXPECT_EQ(conversions, 0);
  EXPECT_TRUE(file.IsLittleEndianData(little));

  MemBlock* big = file.GetResource(kText, 1, CountingConversion);
  EXPECT_EQ(DataOf(big), "Cig");
  EXPECT_EQ(conversions, 1);
  // After the conversion the block counts as little-endian, although the flags in the file say
  // otherwise.
  EXPECT_TRUE(file.IsLittleEndianData(big));
  // Loaded again without release: the same block, not read or converted.
  EXPECT_EQ(file.GetResource(kText, 1, CountingConversion), big);
  EXPECT_EQ(conversions, 1);

  // Ends this load, so that the next GetResource reads the file's bytes again.
  file.ReleaseAndFree(big);
  EXPECT_EQ(file.LastResult(), kIffOk);
  MemBlock* again = file.GetResource(kText, 1, nullptr);
  EXPECT_EQ(DataOf(again), "big");
  EXPECT_FALSE(file.IsLittleEndianData(again));
  // The block is still loaded from the call without a conversion, so it comes back as it is:
  // passing a conversion later does not convert a block that was already loaded.
  EXPECT_EQ(DataOf(file.GetResource(kText, 1, CountingConversion)), "big");
  EXPECT_EQ(conversions, 1);
}

TEST_F(IffFileTest, ReleasedBlockBelongsToTheCaller) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  MemBlock* data = file.GetResource(kText, 7, nullptr);
  EXPECT_EQ(file.ReleaseResource(data), kIffOk);
  EXPECT_EQ(file.CloseResourceFile(), kIffOk);
  // The block is read after the close to show that closing did not free it; the FreeBlock below
  // succeeds because the caller is now the owner.
  EXPECT_EQ(DataOf(data), "seven");
  FreeBlock(data);
  EXPECT_EQ(LastBlockError(), kBlockOk);
}

TEST_F(IffFileTest, QueriesOnABlockOfNoResource) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  MemBlock* foreign = NewBlock(4);
  ResourceName name("kept");
  int16_t id = 99;
  EXPECT_EQ(file.GetResourceName(foreign, &name), kIffNoSuchResource);
  // On failure the name is emptied, whereas the id below keeps its earlier value, 99.
  EXPECT_STREQ(name.Text(), "");
  EXPECT_EQ(file.GetResourceType(foreign), 0u);
  EXPECT_EQ(file.LastResult(), kIffNoSuchResource);
  EXPECT_EQ(file.GetResourceId(foreign, &id), kIffNoSuchResource);
  EXPECT_EQ(id, 99);
  EXPECT_EQ(file.GetVariant(foreign), 0);
  EXPECT_EQ(file.LastResult(), kIffNoSuchResource);
  // A block of no resource is reported as little-endian, with the failure visible only in
  // LastResult. The code here and for the release calls is kIffNoSuchName, not the
  // kIffNoSuchResource of the queries above.
  EXPECT_TRUE(file.IsLittleEndianData(foreign));
  EXPECT_EQ(file.LastResult(), kIffNoSuchName);
  EXPECT_EQ(file.ReleaseResource(foreign), kIffNoSuchName);
  EXPECT_EQ(file.ReleaseResource(nullptr), kIffNoSuchName);
  file.ReleaseAndFree(foreign);
  EXPECT_EQ(file.LastResult(), kIffNoSuchName);
  FreeBlock(foreign);
  EXPECT_EQ(LastBlockError(), kBlockOk) << "ReleaseAndFree freed a foreign block";
}

TEST_F(IffFileTest, EveryOperationNeedsAnOpenFile) {
  MemBlock* block = NewBlock(1);
  ResourceName name("x");
  int16_t value = 5;
  EXPECT_EQ(file.CountTypes(), 0);
  EXPECT_EQ(file.LastResult(), kIffNotOpen);
  struct Call {
    const char* what;
    std::function<void()> run;
  } calls[] = {
      {"TypeAt", [&] { file.TypeAt(1); }},
      {"CountResources", [&] { file.CountResources(kStr); }},
      {"GetResourceByName", [&] { file.GetResourceByName(kStr, name, nullptr); }},
      {"GetResourceAt", [&] { file.GetResourceAt(kStr, 1, nullptr); }},
      {"GetResourceName", [&] { file.GetResourceName(block, &name); }},
      {"GetResourceType", [&] { file.GetResourceType(block); }},
      {"GetResourceId", [&] { file.GetResourceId(block, &value); }},
      {"ReservedQuery", [&] { file.ReservedQuery(block, &value); }},
      {"GetVariant", [&] { file.GetVariant(block); }},
      {"MakeUniqueName", [&] { file.MakeUniqueName(kStr, &name); }},
      {"NextFreeId", [&] { file.NextFreeId(kStr); }},
      {"ReleaseResource", [&] { file.ReleaseResource(block); }},
      {"ReservedAction", [&] { file.ReservedAction(block); }},
      {"IsLittleEndianData", [&] { file.IsLittleEndianData(block); }},
      {"CloseResourceFile", [&] { file.CloseResourceFile(); }},
  };
  for (const Call& call : calls) {
    file.TypeAt(0);  // some other code first
    call.run();
    EXPECT_EQ(file.LastResult(), kIffNotOpen) << call.what;
  }
  // The value started as 5, so the 0 shows that ReservedQuery sets its output even when no file is
  // open.
  EXPECT_EQ(value, 0) << "ReservedQuery gives 0";
  EXPECT_EQ(file.GetFileName(&name), kIffNotOpen);
  EXPECT_EQ(file.SuspendResourceFile(), kIffNotOpen);
  FreeBlock(block);
}

TEST_F(IffFileTest, ReservedOperationsAreNotSupported) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  MemBlock* data = file.GetResource(kText, 7, nullptr);
  int16_t value = 3;
  EXPECT_EQ(file.ReservedQuery(data, &value), kIffNotSupported);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(file.ReservedAction(data), kIffNotSupported);
}

TEST_F(IffFileTest, ClosingWritesNothing) {
  IffImage image = SampleImage();
  image.AddMap();
  for (bool wants_write : {false, true}) {
    ASSERT_EQ(Open(image, wants_write), kIffOk);
    EXPECT_EQ(file.IsWritable(), wants_write);
    // Loads each resource before the close, so the test also shows that loading alone does not
    // mark anything for writing back, even with write access.
    Listing();
    EXPECT_EQ(file.CloseResourceFile(), kIffOk);
    EXPECT_EQ(folder.Read("test.iff"), image.Bytes());
  }
}

TEST_F(IffFileTest, OpeningTwiceIsRefused) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  EXPECT_EQ(file.OpenResourceFile(FileName("test.iff"), false),
            kIffAlreadyOpen);
  EXPECT_TRUE(file.IsFileOpen());
}

TEST_F(IffFileTest, SuspendKeepsTheNameAndResumeReopens) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  FileName name;
  EXPECT_EQ(file.GetFileName(&name), kIffOk);
  EXPECT_STREQ(name.Text(), "test.iff");
  EXPECT_EQ(file.SuspendResourceFile(), kIffOk);
  EXPECT_FALSE(file.IsFileOpen());
  EXPECT_EQ(file.ResumeResourceFile(), kIffOk);
  EXPECT_TRUE(file.IsFileOpen());
  // Open asked for read-only access, yet the file is writable now: resuming reopens it with write
  // access.
  EXPECT_TRUE(file.IsWritable());
  EXPECT_EQ(Listing(), kSampleListing);
  file.CloseResourceFile();
  // The kept name was taken by the first resume.
  EXPECT_EQ(file.ResumeResourceFile(), kIffCannotOpen);
}

TEST_F(IffFileTest, NextFreeIdIsAboveTheLargestAndAtLeast129) {
  IffImage image;
  image.Add("TEXT", 5, "");
  image.Add("TEXT", 300, "");
  image.Add("LOW ", 5, "");
  image.Add("FULL", 32767, "");
  image.Add("FULL", 129, "");
  ASSERT_EQ(Open(image), kIffOk);
  // The largest id is 300, so the next is 301. For "LOW " the largest plus one would be 6, which
  // is raised to 129.
  EXPECT_EQ(file.NextFreeId(kText), 301);
  EXPECT_EQ(file.NextFreeId(MakeTypeCode("LOW ")), 129);
  EXPECT_EQ(file.NextFreeId(MakeTypeCode("none")), 129);
  // Nothing fits above 32767, the largest 16-bit id, so the search takes the first unused id from
  // 129 upwards; 129 is taken, which leaves 130.
  EXPECT_EQ(file.NextFreeId(MakeTypeCode("FULL")), 130);
}

TEST_F(IffFileTest, MakeUniqueNameAppendsTheFirstFreeNumber) {
  // 63 characters fill a name completely, so the number has to replace the end of the name: the
  // last 'n' gives way to '0', which is taken, and then to '1'.
  std::string long_name(63, 'n');
  IffImage image;
  image.Add("TEXT", 1, "", 0x0010, "Name");
  image.Add("TEXT", 2, "", 0x0010, "name0");
  image.Add("TEXT", 3, "", 0x0110, "name1");  // a variant does not count
  image.Add("TEXT", 4, "", 0x0010, long_name);
  image.Add("TEXT", 5, "", 0x0010, long_name.substr(0, 62) + "0");
  ASSERT_EQ(Open(image), kIffOk);
  struct Case {
    std::string in, out;
  } cases[] = {{"free", "free"},
               {"name", "name1"},
               {long_name, long_name.substr(0, 62) + "1"}};
  // "free" is unused and stays unchanged. "name" collides with "Name" because case is ignored,
  // "name0" is taken, and "name1" is free because its holder is a variant.
  for (const Case& c : cases) {
    ResourceName name(c.in.c_str());
    EXPECT_EQ(file.MakeUniqueName(kText, &name), kIffOk);
    EXPECT_EQ(name.Text(), c.out);
  }
}

TEST_F(IffFileTest, EmptyResourceLoadsAsEmptyBlock) {
  ASSERT_EQ(Open(SampleImage()), kIffOk);
  // The conversion is passed on purpose: an empty resource must load without trouble with one
  // given, and the result is a block of size 0, not null.
  MemBlock* data = file.GetResource(kStr, 300, CountingConversion);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(BlockSize(data), 0);
  EXPECT_EQ(file.LastResult(), kIffOk);
}

TEST_F(IffFileTest, RunEndsAtShortOrBadHeader) {
  struct Case {
    const char* what;
    std::string trailing;
  } cases[] = {
      {"75 bytes", std::string(75, 'x')},
      {"size 0", std::string("TEXT\0\0\0\0", 8) + std::string(68, '\0')},
      {"size 75", std::string("TEXT\0\0\0\x4b", 8) + std::string(68, '\0')},
      {"size above 1 GiB",
       std::string("TEXT\x40\0\0\x01", 8) + std::string(68, '\0')},
      {"negative size", std::string("TEXT\xff\xff\xff\xb4", 8) +
                            std::string(68, '\0')},
  };
  // A resource size includes its 76-byte header and may not exceed 1 GiB, so a size outside that
  // range ends the walk. In the first case the size field is made of 'x' bytes and reads as
  // 0x78787878, which is above the limit. The resource after the bad bytes is not found, and the
  // open still succeeds.
  for (const Case& c : cases) {
    IffImage image;
    image.Add("TEXT", 1, "one");
    image.AddBytes(c.trailing);
    image.Add("TEXT", 2, "lost");
    ASSERT_EQ(Open(image), kIffOk) << c.what;
    EXPECT_EQ(file.CountResources(kText), 1) << c.what;
    file.CloseResourceFile();
  }
}

TEST_F(IffFileTest, UnusableMapsMakeTheReaderWalk) {
  auto base = [] { return SampleImage(); };
  std::vector<std::pair<const char*, std::string>> cases;
  {
    IffImage image = base();
    // Still positive as a signed 32-bit number, but no header fits there.
    image.SetMapOffset(0x7FFFFFF0);
    cases.push_back({"offset past the end", image.Bytes()});
  }
  {
    IffImage image = base();
    // Has the top bit set, so it would be negative as a signed 32-bit offset.
    image.SetMapOffset(0x90000000u);
    cases.push_back({"offset above 2 GiB", image.Bytes()});
  }
  {
    IffImage image = base();
    // The first resource takes 76 + 4 = 80 bytes after the 64-byte file header.
    image.SetMapOffset(64 + 80);  // the free block
    cases.push_back({"offset at a free block", image.Bytes()});
  }
  {
    IffImage image = base();
    image.SetMapOffset(64);  // a STR# resource
    cases.push_back({"offset at another type", image.Bytes()});
  }
  {
    IffImage image = base();
    image.SetMapOffset(65);
    cases.push_back({"offset inside a resource", image.Bytes()});
  }
  {
    IffImage image = base();
    std::string data = image.MapData(false);
    // The map starts with five 4-byte fields: mark, version, type code, free bytes and type count.
    // The count is therefore at 16, and since this map is little-endian, byte 16 is its lowest
    // byte.
    data[16] = 100;  // type count far beyond the data
    image.AddMapWithData(data);
    cases.push_back({"type count too large", image.Bytes()});
  }
  {
    IffImage image = base();
    std::string data = image.MapData(false);
    // The first group starts at 20 with its type code, and its entry count follows at 24. The
    // count becomes 127 where the data holds 3 entries.
    data[24] = 0x7F;  // first group's entry count
    image.AddMapWithData(data);
    cases.push_back({"entry count too large", image.Bytes()});
  }
  {
    IffImage image = base();
    std::string data = image.MapData(false);
    data[16] = '\xff';  // negative type count
    data[17] = '\xff';
    data[18] = '\xff';
    data[19] = '\xff';
    image.AddMapWithData(data);
    cases.push_back({"negative type count", image.Bytes()});
  }
  {
    IffImage image = base();
    std::string data = image.MapData(false);
    image.AddMapWithData(data.substr(0, data.size() - 3));
    cases.push_back({"name runs past the data", image.Bytes()});
  }
  {
    IffImage image = base();
    image.AddMapWithData("");
    cases.push_back({"empty map", image.Bytes()});
  }
  {
    IffImage image = base();
    // The length is given because the literal is full of zero bytes and would otherwise end at the
    // first one: 20 bytes up to the type count, 8 for the group and 10 for its entry make 38.
    image.AddMapWithData(std::string(
        "\0\0\0\0" "\0\0\0\0" "pmsr"  // mark, version, type code
        "\0\0\0\0" "\1\0\0\0"             // free bytes, one type
        "pmsr" "\1\0\0\0"                 // rsmp, one entry
        "\x40\0\0\0" "\0\0" "\x10\0"        // offset 64, id 0, flags
        "\0\0",                           // empty name, pad
        38));
    cases.push_back({"map lists a map", image.Bytes()});
  }
  {
    IffImage image = base();
    image.AddMap();
    std::string bytes = image.Bytes();
    // The map's header is whole and states its full size, but the last 3 bytes of its data are
    // missing. The other resources lie before it, so the walk still finds them.
    cases.push_back({"map cut short by the end of the file",
                     bytes.substr(0, bytes.size() - 3)});
  }
  for (const auto& [what, bytes] : cases) {
    WriteBytes(bytes);
    ASSERT_EQ(file.OpenResourceFile(FileName("test.iff"), false), kIffOk)
        << what;
    // Having fallen back to the walk, the reader must show no trace of the rejected map, neither
    // in the listing nor in the free byte count.
    EXPECT_EQ(Listing(), kSampleListing) << what;
    EXPECT_EQ(file.FreeBytes(), 200) << what;
    file.CloseResourceFile();
  }
}

TEST_F(IffFileTest, MapsAreNeverListed) {
  IffImage image;
  image.Add("TEXT", 1, "a");
  image.AddMap();  // an old map, no longer pointed at
  image.Add("TEXT", 2, "b");
  image.AddMap();
  ASSERT_EQ(Open(image), kIffOk);
  EXPECT_EQ(file.CountTypes(), 1);
  EXPECT_EQ(file.CountResources(kText), 2);
  file.CloseResourceFile();
  // No map lies at offset 0, so this open walks over both map resources and has to leave them out
  // itself.
  image.SetMapOffset(0);
  ASSERT_EQ(Open(image), kIffOk);
  EXPECT_EQ(file.CountTypes(), 1);
  EXPECT_EQ(file.CountResources(kText), 2);
}

TEST_F(IffFileTest, MapEntryThatDoesNotFitItsResourceFailsToLoad) {
  IffImage image;
  image.Add("TEXT", 1, "one");
  std::string data = image.MapData(false);
  // Entries begin after the entry count, at 28, with the lowest byte of the offset first. The map
  // itself stays well formed, so the file opens through it, and the mismatch shows only when the
  // resource is loaded.
  data[24 + 4] = 100;  // the entry's offset: 64 -> 100, inside the resource
  image.AddMapWithData(data);
  ASSERT_EQ(Open(image), kIffOk);
  EXPECT_EQ(file.GetResource(kText, 1, nullptr), nullptr);
  EXPECT_EQ(file.LastResult(), kIffBadResource);
}

TEST_F(IffFileTest, DataPastTheEndOfTheFileIsNotLoaded) {
  iff_testing::Resource resource;
  resource.type = TypeCode("TEXT");
  resource.id = 1;
  resource.flags = 0x0010;
  resource.data = "short";
  // Exactly 1 GiB, the largest size the walk accepts, so the resource is listed. Loading it then
  // fails because the file ends long before that.
  resource.size_field = 0x40000000;
  IffImage image;
  image.Add(resource);
  ASSERT_EQ(Open(image), kIffOk);
  EXPECT_EQ(file.GetResource(kText, 1, nullptr), nullptr);
  EXPECT_EQ(file.LastResult(), kIffShortRead);
}

// Cut the file at every length and flip every byte: opening, indexing and
// loading must end with a result, never read outside a buffer, and never
// hand out data that is not the file's.
TEST_F(IffFileTest, DamagedFilesAreHandledSafely) {
  IffImage image = SampleImage();
  image.AddMap();
  const std::string whole = image.Bytes();
  std::vector<std::string> damaged;
  for (size_t length = 0; length < whole.size(); ++length) {
    damaged.push_back(whole.substr(0, length));
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    std::string flipped = whole;
    flipped[i] = static_cast<char>(flipped[i] ^ 0xFF);
    damaged.push_back(flipped);
    // Starts from the original byte again, so this copy differs in the lowest bit alone. Small
    // changes keep sizes, offsets and counts plausible, whereas inverting a whole byte mostly
    // makes them absurd.
    flipped[i] = static_cast<char>(whole[i] ^ 0x01);
    damaged.push_back(flipped);
  }
  for (const std::string& bytes : damaged) {
    WriteBytes(bytes);
    int32_t code = file.OpenResourceFile(FileName("test.iff"), false);
    // Refusing a damaged file is a valid outcome; it must then not stay open, or the next round's
    // open would be refused.
    if (code != kIffOk) {
      EXPECT_FALSE(file.IsFileOpen());
      continue;
    }
    for (const std::string& line : Listing()) {
      size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::string data = line.substr(equals + 1);
      // The data must occur somewhere in the damaged file, which catches bytes taken from outside
      // what was read. Empty data is found in any string and passes.
      EXPECT_NE(bytes.find(data), std::string::npos) << line;
    }
    EXPECT_EQ(file.CloseResourceFile(), kIffOk);
  }
}

TEST_F(IffFileTest, DestroyingAnOpenFileClosesIt) {
  auto scoped = std::make_unique<IffFile>();
  IffImage image = SampleImage();
  ASSERT_TRUE(image.WriteFile("test.iff"));
  ASSERT_EQ(scoped->OpenResourceFile(FileName("test.iff"), true), kIffOk);
  // Leaves a loaded block in the index without releasing it, so the destructor has a block to free
  // as well as a file to close.
  scoped->GetResource(kText, 7, nullptr);
  scoped.reset();  // the sanitizers see a leak or a double free
  EXPECT_EQ(folder.Read("test.iff"), image.Bytes());
}

}  // namespace
}  // namespace strings
