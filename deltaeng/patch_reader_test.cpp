#include "deltaeng/patch_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deltaeng/test_data.h"
#include "deltaeng/xxh64.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

// A side of size 0 gets hash 0 as well, because the reader takes a size or hash on a side that the
// operation lacks as damage: an add has no old side, a delete no new one.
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

// One delta, one add and one delete, all left at the plain method. Messages count entries from 1,
// so entries[1] is "entry 2" in the tests below.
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

Bytes SamplePatch() {
  return AssemblePatch(SampleTable(), {Bytes(20, 'd'), Bytes(3, 'a')});
}

Status Read(const Bytes& bytes, PatchTable* table) {
  MemoryReader reader(bytes);
  return ReadPatchTable(reader, table);
}

// Rewrites the table hash after a change to the table.
void Rehash(Bytes& bytes) {
  // The table size is stored low byte first from byte 12. Three bytes are enough for tables below
  // 16 MiB: 0x34, 0x01, 0x00 give 0x134, which is 308 bytes, and the hash then starts at 324.
  const size_t table_size = bytes[12] | bytes[13] << 8 | bytes[14] << 16;
  const size_t hashed = 16 + table_size;
  uint64_t hash = Xxh64::Of(bytes.data(), hashed);
  for (int i = 0; i < 8; ++i, hash >>= 8) bytes[hashed + i] = uint8_t(hash);
}

TEST(PatchReader, ReadsWhatWasWritten) {
  const Bytes bytes = SamplePatch();
  PatchTable table;
  Status status = Read(bytes, &table);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(table.product, "Sample Game");
  EXPECT_EQ(table.registry_key, "SOFTWARE\\Maker\\Sample Game");
  EXPECT_EQ(table.registry_value, "Install Dir");
  ASSERT_EQ(table.entries.size(), 3u);
  const PatchEntry& delta = table.entries[0];
  EXPECT_EQ(delta.operation, Operation::kDelta);
  EXPECT_EQ(delta.path, "Game.exe");
  EXPECT_EQ(delta.old_size, 10u);
  EXPECT_EQ(delta.old_hash, 0x1111u);
  EXPECT_EQ(delta.new_size, 12u);
  EXPECT_EQ(delta.new_hash, 0x2222u);
  EXPECT_EQ(delta.data_offset, DataAreaStart(SampleTable()));
  EXPECT_EQ(delta.data_size, 20u);
  EXPECT_EQ(table.entries[1].data_offset, delta.data_offset + 20);
  EXPECT_EQ(table.entries[2].operation, Operation::kDelete);
  EXPECT_EQ(bytes.size(), delta.data_offset + 23);
}

TEST(PatchReader, RefusesBrokenTables) {
  auto with = [](auto change) {
    PatchTable table = SampleTable();
    change(table);
    return AssemblePatch(table, {Bytes(20, 'd'), Bytes(3, 'a')});
  };
  Bytes other_version = SamplePatch();
  other_version[8] = 2;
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
      {"other version", other_version, Fault::kUnsupported, "format version 2"},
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
      {"size of 2 GiB", with([](PatchTable& t) { t.entries[0].new_size = uint64_t(1) << 31; }),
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

TEST(PatchReader, ReportsEveryCutAndEveryFlippedTableByteAsDamage) {
  const Bytes bytes = SamplePatch();
  const size_t data_start = DataAreaStart(SampleTable());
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

}  // namespace
}  // namespace deltaeng
