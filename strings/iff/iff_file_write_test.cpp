/*
 * Checks the changing operations of IffFile against the bytes they leave on disk. A test builds a
 * file image, opens it through the fixture, changes resources and then compares the raw bytes, a
 * layout of "type id size" lines, or the contents as a second reader sees them. Sizes in the
 * layouts include the 76-byte resource header, and offsets count from the start of the file, whose
 * own header takes 64 bytes. Tests that look at the map or at compaction must close or suspend the
 * file first, since both happen in the write-back.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "strings/iff/iff_file.h"
#include "strings/iff/iff_format.h"
#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/iff_walk.h"
#include "strings/iff/testing/scratch_folder.h"

namespace strings {
namespace {

using iff_testing::IffImage;
using iff_testing::Layout;
using Lines = std::vector<std::string>;

const uint32_t kText = MakeTypeCode("TEXT");
const uint32_t kStr = MakeTypeCode("STR#");

// The block is exactly as long as the string, with no terminating zero. It belongs to the test
// until AddResource accepts it.
MemBlock* BlockOf(const std::string& bytes) {
  MemBlock* block = NewBlock(static_cast<int32_t>(bytes.size()));
  bytes.copy(BlockData(block), bytes.size());
  return block;
}

// A missing block yields a text of its own, so a failed lookup shows up as a readable mismatch
// instead of a null access.
std::string DataOf(const MemBlock* block) {
  return block == nullptr ? "(none)"
                          : std::string(BlockData(block), BlockSize(block));
}

class IffWriteTest : public ::testing::Test {
 protected:
  // Writes the image over any test.iff left by an earlier step. EXPECT is used because the ASSERT
  // macros of GoogleTest work only in functions returning void.
  int32_t Open(const IffImage& image, bool wants_write = true) {
    EXPECT_TRUE(image.WriteFile("test.iff"));
    return file.OpenResourceFile(FileName("test.iff"), wants_write);
  }
  int32_t Reopen(bool wants_write = true) {
    return file.OpenResourceFile(FileName("test.iff"), wants_write);
  }
  std::string Bytes() const { return folder.Read("test.iff"); }
  Lines FileLayout() const { return Layout(Bytes()); }
  // Counts free space from the bytes on disk, headers of the free blocks included, to have a
  // figure independent of the one IffFile keeps in memory.
  int32_t FreeInFile() const {
    int32_t free = 0;
    for (const iff_testing::Block& block : iff_testing::WalkBlocks(Bytes())) {
      if (block.Free()) free += block.size;
    }
    return free;
  }

  // Adds |data| as a TEXT resource and writes it.
  MemBlock* AddText(int16_t id, const std::string& data,
                    const std::string& name = "") {
    MemBlock* block = BlockOf(data);
    EXPECT_EQ(file.AddResource(block, kText, id, ResourceName(name.c_str()),
                               true),
              kIffOk);
    // Writing at once lets a test look at the layout before the close adds a map.
    EXPECT_EQ(file.WriteResource(block), kIffOk);
    return block;
  }

  // The data of every resource of the closed file, opened afresh, as
  // "id=data" in index order.
  Lines Contents() {
    // A separate IffFile has to build its index from the disk, so nothing the fixture's object
    // still remembers can hide a bad write.
    IffFile reader;
    Lines lines;
    if (reader.OpenResourceFile(FileName("test.iff"), false) != kIffOk) {
      return {"does not open"};
    }
    // Types and positions both count from 1.
    for (uint16_t t = 1; t <= reader.CountTypes(); ++t) {
      uint32_t type = reader.TypeAt(t);
      for (uint16_t p = 1; p <= reader.CountResources(type); ++p) {
        MemBlock* data = reader.GetResourceAt(type, p, nullptr);
        int16_t id = 0;
        reader.GetResourceId(data, &id);
        lines.push_back(std::to_string(id) + "=" + DataOf(data));
      }
    }
    return lines;
  }

  // Declared before the file so that it is destroyed after it: the folder still exists when the
  // IffFile goes away.
  iff_testing::ScratchFolder folder;
  IffFile file;
};

TEST_F(IffWriteTest, CreateWritesAnEmptyVersion25File) {
  EXPECT_EQ(file.CreateResourceFile(FileName("new.iff")), kIffOk);
  EXPECT_FALSE(file.IsFileOpen());
  // An empty image is the 64-byte header alone, with a map offset of 0.
  EXPECT_EQ(folder.Read("new.iff"), IffImage().Bytes());
  EXPECT_EQ(file.CreateResourceFile(FileName("new.iff")), kIffCreateExists);
  EXPECT_EQ(file.CreateResourceFile(FileName("no such folder/new.iff")),
            kIffCannotCreate);
  ASSERT_EQ(file.OpenResourceFile(FileName("new.iff"), true), kIffOk);
  EXPECT_EQ(file.CountTypes(), 0);
  // The open file is noticed before the name is looked at, so even an unused name is refused.
  EXPECT_EQ(file.CreateResourceFile(FileName("other.iff")), kIffAlreadyOpen);
  EXPECT_EQ(file.DeleteResourceFile(FileName("new.iff")), kIffAlreadyOpen);
  EXPECT_EQ(file.CloseResourceFile(), kIffOk);
  // Nothing was changed, so the close adds no map, not even an empty one.
  EXPECT_EQ(folder.Read("new.iff"), IffImage().Bytes()) << "closed unchanged";
}

TEST_F(IffWriteTest, DeleteRemovesOnlyAnExistingFile) {
  ASSERT_EQ(file.CreateResourceFile(FileName("new.iff")), kIffOk);
  EXPECT_EQ(file.DeleteResourceFile(FileName("new.iff")), kIffOk);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "new.iff"));
  EXPECT_EQ(file.DeleteResourceFile(FileName("new.iff")), kIffDeleteMissing);
  // A folder passes the existence check but cannot be removed as a file, which separates
  // kIffCannotDelete from kIffDeleteMissing.
  std::filesystem::create_directory(folder.Path() / "folder.iff");
  EXPECT_EQ(file.DeleteResourceFile(FileName("folder.iff")), kIffCannotDelete);
}

TEST_F(IffWriteTest, AddedResourceIsAppendedAndTheMapWrittenAtClose) {
  // Written explicitly or only added: adding counts as a change, so the
  // close writes the resource either way.
  for (bool write : {true, false}) {
    ASSERT_EQ(Open(IffImage()), kIffOk);
    MemBlock* data = BlockOf(std::string(100, 'd'));
    ASSERT_EQ(file.AddResource(data, kText, 5, ResourceName("hundred"), true),
              kIffOk);
    if (write) {
      ASSERT_EQ(file.WriteResource(data), kIffOk);
    }
    ASSERT_EQ(file.CloseResourceFile(), kIffOk);

    IffImage expected;
    // 0x0010 is the flag for little-endian data, set by the last argument of AddResource.
    expected.Add("TEXT", 5, std::string(100, 'd'), 0x0010, "hundred");
    expected.AddMap();
    EXPECT_EQ(Bytes(), expected.Bytes()) << (write ? "written" : "added");
    // The map follows the only resource: 64 bytes of file header + 76 of resource header + 100 of
    // data = 240.
    EXPECT_EQ(iff_testing::HeaderMapOffset(Bytes()), 240u);
  }
}

TEST_F(IffWriteTest, ChangesNeedAnOpenFileWithWriteAccess) {
  IffImage image;
  image.Add("TEXT", 7, "seven");
  image.AddMap();
  MemBlock* spare = BlockOf("spare");
  ResourceName name("n");
  // Write access is checked before the block is looked up, so the same calls give the same code
  // whether or not the block is known.
  for (bool open : {false, true}) {
    if (open) {
      ASSERT_EQ(Open(image, false), kIffOk);
    }
    MemBlock* data = open ? file.GetResource(kText, 7, nullptr) : spare;
    const int32_t expected = open ? kIffNotWritable : kIffNotOpen;
    EXPECT_EQ(file.AddResource(spare, kText, 3, name, true), expected);
    EXPECT_EQ(file.AddResourceVariant(spare, kText, 3, name, 1, true), expected);
    EXPECT_EQ(file.WriteResource(data), expected);
    EXPECT_EQ(file.SetResourceId(data, 3), expected);
    EXPECT_EQ(file.SetResourceIdAndName(data, 3, name), expected);
    EXPECT_EQ(file.RemoveResource(data), expected);
    EXPECT_EQ(file.FlushResources(), expected);
    EXPECT_EQ(file.LastResult(), expected);
  }
  EXPECT_EQ(file.CloseResourceFile(), kIffOk);
  // The refused calls must not have marked the file as changed, or the close would have rewritten
  // it.
  EXPECT_EQ(Bytes(), image.Bytes());
  // A refused AddResource does not take the block over, so it is still the test's to free.
  FreeBlock(spare);
}

TEST_F(IffWriteTest, UnknownBlocksAreRefused) {
  ASSERT_EQ(Open(IffImage()), kIffOk);
  MemBlock* stranger = BlockOf("x");
  ResourceName name("n");
  EXPECT_EQ(file.WriteResource(stranger), kIffNoSuchName);
  EXPECT_EQ(file.RemoveResource(stranger), kIffNoSuchName);
  EXPECT_EQ(file.SetResourceId(stranger, 1), kIffNoSuchName);
  EXPECT_EQ(file.SetResourceIdAndName(stranger, 1, name), kIffNoSuchName);
  // Null is rejected before an entry is made, so no empty resource is left in the index.
  EXPECT_EQ(file.AddResource(nullptr, kText, 1, name, true), kBlockNotLive);
  FreeBlock(stranger);
  EXPECT_EQ(file.CloseResourceFile(), kIffOk);
  // Each refusal comes before the file is marked as changed, so the close writes no map.
  EXPECT_EQ(Bytes(), IffImage().Bytes());
}

// Room search over a file holding A, free blocks of the given sizes, and B,
// for a resource of 100 data bytes (need 176).
struct RoomCase {
  const char* what;
  std::vector<int32_t> free_sizes;
  Lines layout;  // after writing the new resource
};

// GoogleTest finds this by argument-dependent lookup and names the case in failures instead of
// dumping the struct's bytes.
void PrintTo(const RoomCase& room_case, std::ostream* out) {
  *out << room_case.what;
}

class RoomSearchTest : public IffWriteTest,
                       public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomSearchTest, FindsTheFirstFreeBlockThatFits) {
  IffImage image;
  image.Add("TEXT", 1, "A");
  // The free blocks lie side by side, which is what allows the search to merge them.
  for (int32_t size : GetParam().free_sizes) image.AddFree(size);
  image.Add("TEXT", 2, "B");
  ASSERT_EQ(Open(image), kIffOk);
  AddText(3, std::string(100, 'n'));
  EXPECT_EQ(FileLayout(), GetParam().layout);
  // The count in memory must follow every merge and split made on disk.
  EXPECT_EQ(file.FreeBytes(), FreeInFile());
}

// A free block fits if it is exactly 176 bytes or leaves at least 76 for the header of the
// remaining free block. So 252 splits into 176 + 76, while 251 would leave 75 and is passed over.
// 100 + 200 merge to 300 and leave 124. When nothing fits, the resource goes to the end of the
// file.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomSearchTest,
    ::testing::Values(
        RoomCase{"exact", {176}, {"TEXT 1 77", "TEXT 3 176", "TEXT 2 77"}},
        RoomCase{"one byte short of a split",
                 {251},
                 {"TEXT 1 77", "free 251", "TEXT 2 77", "TEXT 3 176"}},
        RoomCase{"split", {252}, {"TEXT 1 77", "TEXT 3 176", "free 76", "TEXT 2 77"}},
        RoomCase{"merged", {100, 200},
                 {"TEXT 1 77", "TEXT 3 176", "free 124", "TEXT 2 77"}},
        RoomCase{"too small", {100},
                 {"TEXT 1 77", "free 100", "TEXT 2 77", "TEXT 3 176"}}),
    [](const ::testing::TestParamInfo<RoomCase>& info) {
      std::string name;
      for (const char* c = info.param.what; *c; ++c) {
        // GoogleTest allows only letters, digits and underscores in these names, so the blanks are
        // dropped: "too small" becomes "toosmall".
        if (*c != ' ') name += *c;
      }
      return name;
    });

TEST_F(IffWriteTest, MergedFreeBlocksThatStayTooSmallAreWrittenBackMerged) {
  IffImage image;
  image.Add("TEXT", 1, "A");
  image.AddFree(100);
  image.AddFree(100);
  image.Add("TEXT", 2, "B");
  ASSERT_EQ(Open(image), kIffOk);
  // The merged 200 bytes exceed the 176 needed, but the 24 left over could not hold a header. The
  // resource is appended, and the merge stays on disk all the same.
  AddText(3, std::string(100, 'n'));
  EXPECT_EQ(FileLayout(),
            (Lines{"TEXT 1 77", "free 200", "TEXT 2 77", "TEXT 3 176"}));
}

TEST_F(IffWriteTest, SearchGoesOnFromWhereTheLastOneEnded) {
  IffImage image;
  image.Add("TEXT", 1, "A");
  image.AddFree(176);
  image.Add("TEXT", 2, "B");
  image.AddFree(176);
  ASSERT_EQ(Open(image), kIffOk);
  // Takes the first 176-byte block and leaves the search position behind the place of A.
  AddText(3, std::string(100, 'x'));
  MemBlock* a = file.GetResource(kText, 1, nullptr);
  ASSERT_EQ(file.RemoveResource(a), kIffOk);
  // The place of A lies before where the search stopped: not reused.
  AddText(4, std::string(100, 'y'));
  // Needs 77 bytes, exactly what A left, yet it is appended because the search does not turn back.
  AddText(5, std::string(1, 'z'));
  EXPECT_EQ(FileLayout(), (Lines{"free 77", "TEXT 3 176", "TEXT 2 77",
                                 "TEXT 4 176", "TEXT 5 77"}));
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  // Reopened, the search starts at the first resource again.
  ASSERT_EQ(Reopen(), kIffOk);
  AddText(6, std::string(1, 'w'));
  EXPECT_EQ(FileLayout()[0], "TEXT 6 77");
}

TEST_F(IffWriteTest, RewritingInPlaceOrElsewhere) {
  IffImage image;
  image.Add("TEXT", 1, "one");
  image.Add("TEXT", 2, "two");
  image.AddMap();
  ASSERT_EQ(Open(image), kIffOk);
  MemBlock* one = file.GetResource(kText, 1, nullptr);
  // The length stays 3, so WriteResource finds the size in the header on disk unchanged and writes
  // over the same place.
  BlockData(one)[0] = 'O';
  ASSERT_EQ(file.WriteResource(one), kIffOk);
  // The map became a free block when the header stopped naming it.
  EXPECT_EQ(iff_testing::HeaderMapOffset(Bytes()), 0u);
  EXPECT_EQ(FileLayout(), (Lines{"TEXT 1 79", "TEXT 2 79", "free 124"}));

  // Loads the old content, so that the replacement below meets an entry that already holds a
  // block.
  file.GetResource(kText, 2, nullptr);
  MemBlock* longer = BlockOf("two, longer");
  ASSERT_EQ(file.AddResource(longer, kText, 2, ResourceName(), true), kIffOk);
  // Two free neighbours remain separate here, because merging is left to the next search for room.
  EXPECT_EQ(FileLayout(), (Lines{"TEXT 1 79", "free 79", "free 124"}))
      << "replacing frees the old place at once";
  ASSERT_EQ(file.WriteResource(longer), kIffOk);
  // 79 + 124 = 203 bytes merged; the 11 data bytes need 87, and the remaining 116 are enough for a
  // free block.
  EXPECT_EQ(FileLayout(), (Lines{"TEXT 1 79", "TEXT 2 87", "free 116"}))
      << "the two free blocks merged, then split";
  MemBlock* grown = BlockOf("Onelonger");
  ASSERT_EQ(file.AddResource(grown, kText, 1, ResourceName(), true), kIffOk);
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  EXPECT_EQ(Contents(), (Lines{"1=Onelonger", "2=two, longer"}));
}

TEST_F(IffWriteTest, RemovingTheLastOfATypeDropsTheType) {
  IffImage image;
  image.Add("TEXT", 1, "one");
  image.Add("STR#", 0, "strings");
  ASSERT_EQ(Open(image), kIffOk);
  MemBlock* one = file.GetResource(kText, 1, nullptr);
  ASSERT_EQ(file.RemoveResource(one), kIffOk);
  EXPECT_EQ(file.CountTypes(), 1);
  // The remaining type moves up to position 1.
  EXPECT_EQ(file.TypeAt(1), kStr);
  EXPECT_EQ(file.FreeBytes(), 79);
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  EXPECT_EQ(Contents(), (Lines{"0=strings"}));
  ASSERT_EQ(Reopen(false), kIffOk);
  // The map does not fit into the 79-byte gap and goes to the end, so the gap survives the close.
  // The count is also far below the limit for compaction.
  EXPECT_EQ(file.FreeBytes(), 79) << "the map records the free bytes";
}

TEST_F(IffWriteTest, RenamingRewritesTheHeaderOnly) {
  IffImage image;
  image.Add("TEXT", 1, "one", 0x0010, "first");
  ASSERT_EQ(Open(image), kIffOk);
  MemBlock* one = file.GetResource(kText, 1, nullptr);
  // The name field of the header has 64 bytes, one of them for the terminating zero, so 70
  // characters are cut to 63.
  const std::string long_name(70, 'n');
  ASSERT_EQ(file.SetResourceIdAndName(one, 9, ResourceName(long_name.c_str())),
            kIffOk);
  std::vector<iff_testing::Block> blocks = iff_testing::WalkBlocks(Bytes());
  // Still one block: the header was changed where it stands, and the data was neither moved nor
  // written anew.
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].id, 9);
  EXPECT_EQ(blocks[0].name, std::string(63, 'n'));
  EXPECT_EQ(blocks[0].data, "one");
  // SetResourceId goes through SetResourceIdAndName with a copy of the current name, which must
  // therefore come through unchanged.
  ASSERT_EQ(file.SetResourceId(one, 10), kIffOk);
  blocks = iff_testing::WalkBlocks(Bytes());
  EXPECT_EQ(blocks[0].id, 10);
  EXPECT_EQ(blocks[0].name, std::string(63, 'n')) << "the name stays";
  ResourceName found;
  file.GetResourceName(one, &found);
  // The name in memory is cut in the same way as the one on disk.
  EXPECT_EQ(std::string(found.Text()), std::string(63, 'n'));
}

TEST_F(IffWriteTest, AddingAVariantKeepsThePlainResource) {
  IffImage image;
  image.Add("STR#", 0, "plain");
  ASSERT_EQ(Open(image), kIffOk);
  MemBlock* variant = BlockOf("variant three");
  // The lookup for a replacement compares type, id and variant, so variant 3 of id 0 does not
  // touch the plain resource with that id.
  ASSERT_EQ(file.AddResourceVariant(variant, kStr, 0, ResourceName(), 3, true),
            kIffOk);
  EXPECT_EQ(DataOf(file.GetResourceVariant(kStr, 0, 3, nullptr)),
            "variant three");
  EXPECT_EQ(DataOf(file.GetResource(kStr, 0, nullptr)), "plain");
  MemBlock* again = BlockOf("variant three again");
  ASSERT_EQ(file.AddResourceVariant(again, kStr, 0, ResourceName(), 3, true),
            kIffOk);
  EXPECT_EQ(file.CountResources(kStr), 2) << "the same variant is replaced";
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  ASSERT_EQ(Reopen(false), kIffOk);
  // The variant is kept in the flags of the resource, so it must survive the write and the
  // reopening.
  EXPECT_EQ(DataOf(file.GetResourceVariant(kStr, 0, 3, nullptr)),
            "variant three again");
  EXPECT_EQ(DataOf(file.GetResource(kStr, 0, nullptr)), "plain");
}

TEST_F(IffWriteTest, BigEndianDataIsStoredWithoutTheLittleEndianFlag) {
  ASSERT_EQ(Open(IffImage()), kIffOk);
  MemBlock* data = BlockOf("big");
  ASSERT_EQ(file.AddResourceVariant(data, kText, 4, ResourceName(), 2, false),
            kIffOk);
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  std::vector<iff_testing::Block> blocks = iff_testing::WalkBlocks(Bytes());
  ASSERT_EQ(blocks.size(), 2u);
  // The variant is stored in the high byte, 2 << 8 = 0x0200; little-endian data would have made it
  // 0x0210.
  EXPECT_EQ(blocks[0].flags, 0x0200);
  EXPECT_EQ(blocks[1].type, "rsmp");
  // The map carries the little-endian flag whatever the byte order of the resources.
  EXPECT_EQ(blocks[1].flags, 0x0010);
}

TEST_F(IffWriteTest, ReleasingAnUnwrittenResourceWritesItFirst) {
  ASSERT_EQ(Open(IffImage()), kIffOk);
  MemBlock* data = BlockOf("kept");
  ASSERT_EQ(file.AddResource(data, kText, 1, ResourceName(), true), kIffOk);
  // The resource has no place on disk yet, so letting go of the block without writing it would
  // lose the content.
  ASSERT_EQ(file.ReleaseResource(data), kIffOk);
  EXPECT_EQ(FileLayout(), (Lines{"TEXT 1 80"}));
  // Once released, the block is the test's own again, and the next lookup has to load the data
  // from the file.
  FreeBlock(data);
  EXPECT_EQ(DataOf(file.GetResource(kText, 1, nullptr)), "kept");
}

TEST_F(IffWriteTest, ChangedOldVersionFileGetsAVersion25Header) {
  IffImage image('0');
  image.Add("TEXT", 1, "one");
  image.SetHeaderByte(63, 7);  // not interpreted in version 2.0
  ASSERT_EQ(Open(image), kIffOk);
  AddText(2, "two");
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  const std::string bytes = Bytes();
  // The text fills the first 60 bytes of the header; the map offset is in the last four.
  EXPECT_EQ(bytes.substr(0, 60), IffImage().Bytes().substr(0, 60));
  // The map comes after the 64-byte file header and two resources of 76 + 3 = 79 bytes: offset
  // 222.
  EXPECT_EQ(iff_testing::HeaderMapOffset(bytes), 79u + 79u + 64u);
  EXPECT_EQ(Contents(), (Lines{"1=one", "2=two"}));
}

TEST_F(IffWriteTest, SuspendWritesTheChangesBack) {
  ASSERT_EQ(Open(IffImage()), kIffOk);
  MemBlock* data = BlockOf("added");
  ASSERT_EQ(file.AddResource(data, kText, 1, ResourceName(), true), kIffOk);
  ASSERT_EQ(file.SuspendResourceFile(), kIffOk);
  // An offset other than 0 shows that the suspension did the full write-back, map included, and
  // not only the resources.
  EXPECT_NE(iff_testing::HeaderMapOffset(Bytes()), 0u);
  ASSERT_EQ(file.ResumeResourceFile(), kIffOk);
  EXPECT_EQ(DataOf(file.GetResource(kText, 1, nullptr)), "added");
}

TEST_F(IffWriteTest, FlushWritesEveryResourceNotYetWritten) {
  ASSERT_EQ(Open(IffImage()), kIffOk);
  for (int16_t id = 1; id <= 3; ++id) {
    // The data is id bytes long, so the sizes 77, 78 and 79 tell the resources apart in the
    // layout. AddText would not do here, as it writes immediately.
    ASSERT_EQ(file.AddResource(BlockOf(std::string(id, 'a')), kText, id,
                               ResourceName(), true),
              kIffOk);
  }
  ASSERT_EQ(file.AddResource(BlockOf("s"), kStr, 1, ResourceName(), true),
            kIffOk);
  ASSERT_EQ(file.FlushResources(), kIffOk);
  // From the last type to the first, and from the last entry to the first.
  EXPECT_EQ(FileLayout(),
            (Lines{"STR# 1 77", "TEXT 3 79", "TEXT 2 78", "TEXT 1 77"}));
  EXPECT_EQ(iff_testing::HeaderMapOffset(Bytes()), 0u) << "no map until close";
}

TEST_F(IffWriteTest, MakeUniqueNameSeesAddedResources) {
  ASSERT_EQ(Open(IffImage()), kIffOk);
  ASSERT_EQ(file.AddResource(BlockOf("a"), kText, 1, ResourceName("name"), true),
            kIffOk);
  ResourceName name("name");
  EXPECT_EQ(file.MakeUniqueName(kText, &name), kIffOk);
  EXPECT_STREQ(name.Text(), "name0");
  // With 1 the only id in use, the next free one is 129, not 2.
  EXPECT_EQ(file.NextFreeId(kText), 129);
}

TEST_F(IffWriteTest, ClosingCompactsWhenEnoughSpaceIsFree) {
  IffImage image;
  for (int16_t id = 1; id <= 24; ++id) {
    // Each resource is filled with a different character, so content that ends up under the wrong
    // id after compaction is noticed.
    image.Add("TEXT", id, std::string(1000, static_cast<char>('a' + id)));
  }
  image.AddMap();
  ASSERT_EQ(Open(image), kIffOk);
  const size_t size_before = Bytes().size();
  // 9 resources of 1076 bytes and the old map of 344: 10028 bytes, short of
  // 10240.
  for (int16_t id = 2; id <= 18; id += 2) {
    ASSERT_EQ(file.RemoveResource(file.GetResource(kText, id, nullptr)), kIffOk);
  }
  EXPECT_EQ(file.FreeBytes(), 10028);
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  // Had the file been compacted it would be shorter, and had the map been appended it would be
  // longer.
  EXPECT_EQ(Bytes().size(), size_before) << "the new map took a free block";
  ASSERT_EQ(Reopen(), kIffOk);
  EXPECT_EQ(file.FreeBytes(), FreeInFile());
  EXPECT_LT(file.FreeBytes(), 10240);
  // The change frees the map's room again, so the total is 10028 + 1076 = 11104 bytes, and the
  // next close compacts.
  ASSERT_EQ(file.RemoveResource(file.GetResource(kText, 20, nullptr)), kIffOk);
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  EXPECT_LT(Bytes().size(), size_before);

  Lines expected;
  Lines contents;
  for (int16_t id = 1; id <= 24; ++id) {
    // Skips the ten resources removed above; the odd ids, 22 and 24 remain.
    if (id % 2 == 0 && id <= 20) continue;
    expected.push_back("TEXT " + std::to_string(id) + " 1076");
    contents.push_back(std::to_string(id) + "=" +
                       std::string(1000, static_cast<char>('a' + id)));
  }
  Lines layout = FileLayout();
  ASSERT_EQ(layout.size(), expected.size() + 1);
  EXPECT_EQ(layout.back().substr(0, 7), "rsmp 0 ");
  layout.pop_back();
  EXPECT_EQ(layout, expected) << "no free blocks and no old maps";
  EXPECT_EQ(Contents(), contents);
  ASSERT_EQ(Reopen(false), kIffOk);
  // Compaction leaves no gaps, and the map written after it has to record that.
  EXPECT_EQ(file.FreeBytes(), 0);
}

TEST_F(IffWriteTest, CompactionMovesAResourceLargerThanTheSpaceBeforeIt) {
  IffImage image;
  image.Add("TEXT", 1, "small");
  image.AddFree(76);
  image.Add("TEXT", 2, std::string(30000, 'L'));  // larger than the gap
  image.AddFree(12000);
  image.Add("TEXT", 3, "tail");
  image.AddBytes("trailing bytes that belong to no resource");
  ASSERT_EQ(Open(image), kIffOk);
  // Takes 79 bytes of the 12000-byte block, leaving 11921. With the 76-byte gap that makes 11997
  // free bytes, enough for the close to compact.
  AddText(4, "new");
  ASSERT_EQ(file.CloseResourceFile(), kIffOk);
  Lines layout = FileLayout();
  ASSERT_EQ(layout.size(), 5u);
  // The large resource cannot slide into the small gap before it, so it ends up behind the others,
  // which close ranks. The last block, left out here, is the map.
  EXPECT_EQ(Lines(layout.begin(), layout.end() - 1),
            (Lines{"TEXT 1 81", "TEXT 4 79", "TEXT 3 80", "TEXT 2 30076"}));
  const std::string bytes = Bytes();
  // Starts with the file header, which is not among the walked blocks. If the sum equals the file
  // size, the trailing bytes are gone too.
  size_t live = 64;
  for (const iff_testing::Block& block : iff_testing::WalkBlocks(bytes)) {
    live += block.size;
  }
  EXPECT_EQ(bytes.size(), live) << "nothing after the map";
  // The contents come in index order, which keeps 2 before 3 although their places on disk are now
  // the other way round.
  EXPECT_EQ(Contents(), (Lines{"1=small", "2=" + std::string(30000, 'L'),
                               "3=tail", "4=new"}));
}

}  // namespace
}  // namespace strings
