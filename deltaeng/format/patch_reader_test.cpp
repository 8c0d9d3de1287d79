#include "deltaeng/format/patch_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deltaeng/format/xxh64.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

PatchEntry Entry(Operation operation, std::string path, uint64_t old_size,
                 uint64_t new_size) {
  PatchEntry e;
  e.operation = operation;
  e.path = std::move(path);
  e.old_size = old_size;
  e.old_hash = old_size > 0 ? 0x1111 : 0;
  e.new_size = new_size;
  e.new_hash = new_size > 0 ? 0x2222 : 0;
  return e;
}

PatchTable SampleTable() {
  PatchTable table;
  table.product = "Sample Game";
  table.registry_key = "SOFTWARE\\Maker\\Sample Game";
  table.registry_value = "Install Dir";
  table.entries = {Entry(Operation::kDelta, "Game.exe", 10, 12),
                   Entry(Operation::kAdd, "Data\\new.dat", 0, 3),
                   Entry(Operation::kDelete, "old.txt", 5, 0)};
  return table;
}

Bytes SamplePatch(uint16_t version = kPatchVersion) {
  return AssemblePatch(SampleTable(), {Bytes(20, 'd'), Bytes(3, 'a')}, version);
}

Status Read(const Bytes& bytes, PatchTable* table) {
  MemoryReader reader(bytes);
  return ReadPatchTable(reader, table);
}

// Rewrites the table hash after a change to the table.
void Rehash(Bytes& bytes) {
  const size_t table_size = bytes[12] | bytes[13] << 8 | bytes[14] << 16;
  const size_t hashed = 16 + table_size;
  uint64_t hash = Xxh64::Of(bytes.data(), hashed);
  for (int i = 0; i < 8; ++i, hash >>= 8) bytes[hashed + i] = uint8_t(hash);
}

TEST(PatchReader, ReadsWhatWasWritten) {
  for (uint16_t version : {kPatchVersionPlain, kPatchVersion}) {
    const Bytes bytes = SamplePatch(version);
    EXPECT_EQ(bytes[8], version);
    PatchTable table;
    Status status = Read(bytes, &table);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(table.product, "Sample Game");
    EXPECT_EQ(table.registry_key, "SOFTWARE\\Maker\\Sample Game");
    EXPECT_EQ(table.registry_value, "Install Dir");
    ASSERT_EQ(table.entries.size(), 3u);
    const PatchEntry& delta = table.entries[0];
    EXPECT_EQ(delta.operation, Operation::kDelta);
    EXPECT_EQ(delta.method, Method::kPlain);
    EXPECT_EQ(delta.transform, Transform::kNone);
    EXPECT_EQ(delta.path, "Game.exe");
    EXPECT_EQ(delta.old_size, 10u);
    EXPECT_EQ(delta.old_hash, 0x1111u);
    EXPECT_EQ(delta.new_size, 12u);
    EXPECT_EQ(delta.new_hash, 0x2222u);
    EXPECT_EQ(delta.data_offset, DataAreaStart(SampleTable(), version));
    EXPECT_EQ(delta.data_size, 20u);
    EXPECT_EQ(table.entries[1].data_offset, delta.data_offset + 20);
    EXPECT_EQ(table.entries[2].operation, Operation::kDelete);
    EXPECT_EQ(bytes.size(), delta.data_offset + 23);
  }
}

TEST(PatchReader, RefusesBrokenTables) {
  auto with = [](auto change, uint16_t version = kPatchVersion) {
    PatchTable table = SampleTable();
    change(table);
    return AssemblePatch(table, {Bytes(20, 'd'), Bytes(3, 'a')}, version);
  };
  Bytes other_version = SamplePatch();
  other_version[8] = 4;
  Rehash(other_version);
  Bytes flags = SamplePatch();
  flags[10] = 1;
  Rehash(flags);
  Bytes past_end = SamplePatch();
  past_end.resize(past_end.size() - 1);
  const struct {
    const char* name;
    Bytes bytes;
    Fault fault;
    const char* message;
  } cases[] = {
      {"empty file", {}, Fault::kDamaged, "this is not a patch file"},
      {"other magic", Bytes(64, 'x'), Fault::kDamaged, "this is not a patch file"},
      {"other version", other_version, Fault::kUnsupported, "format version 4"},
      {"unknown flags", flags, Fault::kDamaged, "unknown flags"},
      {"data past the end", past_end, Fault::kDamaged, "entry 2 (Data\\new.dat) do not fit"},
      {"no product", with([](PatchTable& t) { t.product.clear(); }), Fault::kDamaged,
       "names no product"},
      {"value without key", with([](PatchTable& t) { t.registry_key.clear(); }),
       Fault::kDamaged, "registry value without its key"},
      {"name with a NUL", with([](PatchTable& t) { t.entries[0].path = std::string("a\0b", 3); }),
       Fault::kDamaged, "cut short"},
      {"add with an old size", with([](PatchTable& t) { t.entries[1].old_size = 4; }),
       Fault::kDamaged, "entry 2"},
      {"add whose data is not its size", with([](PatchTable& t) { t.entries[1].new_size = 4; }),
       Fault::kDamaged, "entry 2"},
      {"delete with a new hash", with([](PatchTable& t) { t.entries[2].new_hash = 1; }),
       Fault::kDamaged, "entry 3"},
      {"size of 2 GiB in version 2",
       with([](PatchTable& t) { t.entries[0].new_size = uint64_t(1) << 31; },
            kPatchVersionMethods),
       Fault::kDamaged, "entry 1"},
      {"the same file twice", with([](PatchTable& t) { t.entries[2].path = "game.EXE"; }),
       Fault::kDamaged, "two entries name the file game.EXE"},
      {"the same file with another separator",
       with([](PatchTable& t) { t.entries[2].path = "Data/NEW.dat"; }), Fault::kDamaged,
       "two entries"},
  };
  for (const auto& c : cases) {
    PatchTable table;
    Status status = Read(c.bytes, &table);
    EXPECT_EQ(status.fault, c.fault) << c.name << ": " << status.message;
    EXPECT_NE(status.message.find(c.message), std::string::npos) << c.name << ": " << status.message;
  }
}

// The sample with a compact delta under the x86 branch transform and a
// compressed added file.
PatchTable MethodTable() {
  PatchTable table = SampleTable();
  table.entries[0].method = Method::kCompact;
  table.entries[0].transform = Transform::kX86Branches;
  table.entries[1].method = Method::kLzma;
  return table;
}

TEST(PatchReader, ReadsTheMethodOfEachEntry) {
  PatchTable read;
  const Bytes methods = AssemblePatch(MethodTable(), {Bytes(20, 'd'), Bytes(7, 'a')});
  Status status = Read(methods, &read);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(read.entries[0].method, Method::kCompact);
  EXPECT_EQ(read.entries[0].transform, Transform::kX86Branches);
  EXPECT_EQ(read.entries[1].method, Method::kLzma);
  EXPECT_EQ(read.entries[1].data_size, 7u);  // compressed: not the new size
  EXPECT_EQ(read.entries[2].method, Method::kPlain);
  EXPECT_EQ(read.entries[2].path, "old.txt");
}

// Version 3: blocks for a delta and an add, and files of 2 GiB and more.
TEST(PatchReader, ReadsBlocksAndLargeSizesInVersion3) {
  PatchTable sample = SampleTable();
  sample.entries[0].method = Method::kBlocks;
  sample.entries[0].old_size = uint64_t(5) << 32;
  sample.entries[0].new_size = uint64_t(1) << 62;
  sample.entries[1].method = Method::kBlocks;
  PatchTable read;
  Status status =
      Read(AssemblePatch(sample, {Bytes(20, 'd'), Bytes(7, 'a')}, kPatchVersion), &read);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(read.entries[0].method, Method::kBlocks);
  EXPECT_EQ(read.entries[0].old_size, uint64_t(5) << 32);
  EXPECT_EQ(read.entries[0].new_size, uint64_t(1) << 62);
  EXPECT_EQ(read.entries[1].method, Method::kBlocks);
  EXPECT_EQ(read.entries[1].data_size, 7u);

  PatchTable deleted = SampleTable();
  deleted.entries[2].method = Method::kBlocks;
  EXPECT_EQ(Read(AssemblePatch(deleted, {Bytes(20, 'd'), Bytes(3, 'a')}, kPatchVersion),
                 &read)
                .fault,
            Fault::kDamaged);
  PatchTable huge = SampleTable();
  huge.entries[0].new_size = uint64_t(1) << 63;
  EXPECT_EQ(Read(AssemblePatch(huge, {Bytes(20, 'd'), Bytes(3, 'a')}, kPatchVersion), &read)
                .fault,
            Fault::kDamaged);
}

TEST(PatchReader, RefusesMethodsAndTransformsItDoesNotKnow) {
  // Operation, method and transform are the first 3 bytes of an entry;
  // the first entry follows the three strings and the count.
  const PatchTable sample = MethodTable();
  const size_t first = 16 + 2 * 3 + sample.product.size() + sample.registry_key.size() +
                       sample.registry_value.size() + 4;
  const Bytes good = AssemblePatch(sample, {Bytes(20, 'd'), Bytes(7, 'a')});
  const Bytes good_v2 = AssemblePatch(sample, {Bytes(20, 'd'), Bytes(7, 'a')}, kPatchVersionMethods);
  auto with = [&](size_t at, uint8_t value, const Bytes* base = nullptr) {
    Bytes bytes = base ? *base : good;
    bytes[at] = value;
    Rehash(bytes);
    return bytes;
  };
  const size_t second = first + 3 + 2 + sample.entries[0].path.size() + 6 * 8;
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"unknown method", with(first + 1, 4)},
      {"blocks before version 3", with(first + 1, uint8_t(Method::kBlocks), &good_v2)},
      {"blocks for a delete", with(second + 3 + 2 + sample.entries[1].path.size() + 6 * 8 + 1,
                                   uint8_t(Method::kBlocks))},
      {"compressed delta", with(first + 1, uint8_t(Method::kLzma))},
      {"compact add", with(second + 1, uint8_t(Method::kCompact))},
      {"unknown transform", with(first + 2, 3)},
      {"transform of an add", with(second + 2, 1)},
  };
  PatchTable table;
  ASSERT_TRUE(Read(good, &table).ok());
  for (const auto& c : cases) {
    Status status = Read(c.bytes, &table);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.name;
    EXPECT_NE(status.message.find("has an unknown method or transform"), std::string::npos)
        << c.name << ": " << status.message;
  }
}

// A keep entry names a file that the patch leaves as it is: the same size
// and hash before and after, no data, and only from version 3 on.
TEST(PatchReader, ReadsKeepEntriesAndRefusesThoseThatChangeSomething) {
  auto with = [](auto change, uint16_t version = kPatchVersion, Bytes keep_data = {}) {
    PatchTable table = SampleTable();
    PatchEntry keep = Entry(Operation::kKeep, "Fonts\\title.ttf", 7, 7);
    keep.new_hash = keep.old_hash;
    table.entries.push_back(keep);
    change(table.entries.back());
    return AssemblePatch(table, {Bytes(20, 'd'), Bytes(3, 'a'), {}, keep_data}, version);
  };
  PatchTable table;
  Status status = Read(with([](PatchEntry&) {}), &table);
  ASSERT_TRUE(status.ok()) << status.message;
  ASSERT_EQ(table.entries.size(), 4u);
  EXPECT_EQ(table.entries[3].operation, Operation::kKeep);
  EXPECT_EQ(table.entries[3].new_size, 7u);
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"in version 2", with([](PatchEntry&) {}, kPatchVersionMethods),
       "entry 4 has an unknown operation"},
      {"another new size", with([](PatchEntry& e) { e.new_size = 8; }), "entry 4"},
      {"another new hash", with([](PatchEntry& e) { e.new_hash = 1; }), "entry 4"},
      {"with data", with([](PatchEntry&) {}, kPatchVersion, Bytes(2, 'k')), "entry 4"},
      {"with a method", with([](PatchEntry& e) { e.method = Method::kLzma; }),
       "unknown method"},
  };
  for (const auto& c : cases) {
    status = Read(c.bytes, &table);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.name;
    EXPECT_NE(status.message.find(c.message), std::string::npos) << c.name << ": " << status.message;
  }
}

TEST(PatchReader, ReportsEveryCutAndEveryFlippedTableByteAsDamage) {
  const struct {
    PatchTable table;
    uint16_t version;
  } samples[] = {{SampleTable(), kPatchVersionPlain}, {MethodTable(), kPatchVersion}};
  for (const auto& sample : samples) {
    const Bytes bytes =
        AssemblePatch(sample.table, {Bytes(20, 'd'), Bytes(3, 'a')}, sample.version);
    const size_t data_start = DataAreaStart(sample.table, sample.version);
    PatchTable table;
    for (size_t length = 0; length < bytes.size(); ++length) {
      Status status = Read(Bytes(bytes.begin(), bytes.begin() + length), &table);
      EXPECT_EQ(status.fault, Fault::kDamaged) << "cut at " << length;
    }
    for (size_t at = 0; at < data_start; ++at) {
      for (uint8_t mask : {0x01, 0x80}) {
        Bytes damaged = bytes;
        damaged[at] ^= mask;
        Status status = Read(damaged, &table);
        EXPECT_FALSE(status.ok()) << "flip at " << at;
      }
    }
  }
}

// From version 3 on, a file may have an entry for each of its old
// versions, all bringing it to one new version; in any order, and named
// in any letter case.
TEST(PatchReader, ReadsOneEntryForEachOldVersionOfAFile) {
  PatchEntry other_old = Entry(Operation::kDelta, "game.EXE", 11, 12);
  PatchEntry added = Entry(Operation::kAdd, "GAME.exe", 0, 12);
  PatchEntry kept = Entry(Operation::kKeep, "Game.exe", 12, 12);
  kept.old_hash = kept.new_hash;
  PatchEntry deleted_too = Entry(Operation::kDelete, "OLD.txt", 6, 0);
  auto with = [](std::vector<PatchEntry> more, uint16_t version = kPatchVersion) {
    PatchTable table = SampleTable();
    std::vector<Bytes> data = {Bytes(20, 'd'), Bytes(3, 'a'), {}};
    for (const PatchEntry& e : more) {
      table.entries.push_back(e);
      data.push_back(e.operation == Operation::kAdd   ? Bytes(e.new_size, 'n')
                     : e.operation == Operation::kDelta ? Bytes(4, 'e')
                                                        : Bytes());
    }
    return AssemblePatch(table, data, version);
  };
  PatchTable table;
  Status status = Read(with({other_old, added, kept, deleted_too}), &table);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(table.entries.size(), 7u);
  PatchEntry same_old = other_old;
  same_old.old_size = 10;
  PatchEntry other_new = other_old;
  other_new.new_hash = 0x3333;
  PatchEntry deleted = Entry(Operation::kDelete, "Game.exe", 11, 0);
  PatchEntry kept_other = kept;
  kept_other.old_size = kept_other.new_size = 13;
  PatchEntry added_twice = Entry(Operation::kAdd, "data\\NEW.dat", 0, 3);
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"in version 2", with({other_old}, kPatchVersionMethods), "two entries name the file game.EXE"},
      {"the same old version", with({same_old}), "(entries 1 and 4) at the same old version"},
      {"another new version", with({other_new}), "(entries 1 and 4) with different new versions"},
      {"deleted and changed", with({deleted}), "with different new versions"},
      {"kept at another version", with({kept_other}), "with different new versions"},
      {"added twice", with({added_twice}), "(entries 2 and 4) at the same old version"},
      {"second of three", with({other_old, same_old}), "(entries 1 and 5) at the same old version"},
  };
  for (const auto& c : cases) {
    status = Read(c.bytes, &table);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.name;
    EXPECT_NE(status.message.find(c.message), std::string::npos) << c.name << ": " << status.message;
  }
}

}  // namespace
}  // namespace deltaeng
