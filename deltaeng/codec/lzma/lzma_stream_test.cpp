#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deltaeng/codec/lzma/lzma_reader.h"
#include "deltaeng/encode/lzma_writer.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pack(const Bytes& data, uint32_t dictionary = 1u << 20,
           LzmaModel model = kLzmaModelGeneral, LzmaEffort effort = LzmaEffort::kBest) {
  Bytes packed;
  EXPECT_TRUE(PackLzma(data.data(), data.size(), dictionary, &packed, model, effort));
  return packed;
}

// Unpacks |packed| in pieces of |piece| bytes.
Status Unpack(const Bytes& packed, uint64_t size, Bytes* out, size_t piece = 1000,
              uint32_t max_dictionary = 1u << 20) {
  MemoryReader in(packed);
  LzmaReader reader(in, size, max_dictionary);
  Status status = reader.Start();
  out->clear();
  while (status.ok() && reader.left() > 0) {
    Bytes part(std::min<uint64_t>(piece, reader.left()));
    status = reader.Read(part.data(), part.size());
    out->insert(out->end(), part.begin(), part.end());
  }
  return status.ok() ? reader.Finish() : status;
}

TEST(LzmaStream, UnpacksWhatWasPacked) {
  const Bytes random = RandomBytes(60000, 1);
  const struct {
    const char* name;
    Bytes data;
  } cases[] = {
      {"nothing", {}},
      {"one byte", Bytes{42}},
      {"zeros", Bytes(100000, 0)},
      {"random", random},
      {"edited copies", [&] {
         Bytes b = random;
         const Bytes edited = Edited(random, 0.05, 2);
         b.insert(b.end(), edited.begin(), edited.end());
         return b;
       }()},
  };
  for (const auto& c : cases) {
    const Bytes packed = Pack(c.data);
    EXPECT_EQ(packed.empty(), c.data.empty()) << c.name;
    for (size_t piece : {size_t(1), size_t(4096), size_t(1) << 20}) {
      if (piece == 1 && c.data.size() > 1000) continue;
      Bytes out;
      Status status = Unpack(packed, c.data.size(), &out, piece);
      EXPECT_TRUE(status.ok()) << c.name << ": " << status.message;
      EXPECT_EQ(out, c.data) << c.name << " in pieces of " << piece;
    }
  }
  EXPECT_LT(Pack(Bytes(100000, 0)).size(), 100u);
}

TEST(LzmaStream, EveryModelAndEffortUnpacks) {
  const Bytes data = Edited(CodeLike(50000, 0, 6), 0.02, 7);
  const struct {
    const char* name;
    LzmaModel model;
    uint8_t properties;  // (pb * 5 + lp) * 9 + lc
  } models[] = {
      {"general", kLzmaModelGeneral, (2 * 5 + 0) * 9 + 3},
      {"unaligned", kLzmaModelUnaligned, (0 * 5 + 0) * 9 + 1},
  };
  for (const auto& m : models) {
    const Bytes best = Pack(data, 1u << 20, m.model, LzmaEffort::kBest);
    const Bytes quick = Pack(data, 1u << 20, m.model, LzmaEffort::kQuick);
    for (const Bytes* packed : {&best, &quick}) {
      ASSERT_FALSE(packed->empty()) << m.name;
      EXPECT_EQ((*packed)[0], m.properties) << m.name;
      Bytes out;
      const Status status = Unpack(*packed, data.size(), &out, 4096);
      EXPECT_TRUE(status.ok()) << m.name << ": " << status.message;
      EXPECT_EQ(out, data) << m.name;
    }
    EXPECT_LT(best.size(), quick.size()) << m.name;
  }
}

TEST(LzmaStream, DictionaryIsNoLargerThanTheBoundOrTheData) {
  // Properties: 1 byte of lc, lp, pb, then the dictionary size.
  auto dictionary = [](const Bytes& packed) {
    return uint32_t(packed[1] | packed[2] << 8 | packed[3] << 16 | packed[4] << 24);
  };
  EXPECT_EQ(dictionary(Pack(RandomBytes(300000, 2), 256u << 10)), 256u << 10);
  EXPECT_EQ(dictionary(Pack(RandomBytes(5000, 3), 16u << 20)), 64u << 10);
  EXPECT_EQ(dictionary(Pack(Bytes(100000, 1), 16u << 20)), 128u << 10);
}

TEST(LzmaStream, RefusesDamage) {
  const Bytes data = Edited(RandomBytes(2000, 4), 0.1, 5);
  const Bytes packed = Pack(data);
  Bytes out;
  Bytes big_dictionary = packed;
  big_dictionary[4] = 0x40;  // 1 GiB
  Bytes no_properties = packed;
  no_properties.resize(3);
  Bytes trailing = packed;
  trailing.push_back(0);
  const struct {
    const char* name;
    Bytes packed;
    uint64_t size;
    const char* message;
  } cases[] = {
      {"dictionary above the bound", big_dictionary, data.size(), "needs a dictionary of"},
      {"bad properties", Bytes(packed.size(), 0xFF), data.size(), "unknown properties"},
      {"cut inside the properties", no_properties, data.size(), "cut short"},
      {"a byte after its end", trailing, data.size(), "does not end where"},
      {"more bytes than it holds", packed, data.size() + 1, ""},
      {"fewer bytes than it holds", packed, data.size() - 1, ""},
      {"data for no bytes", packed, 0, "a stream of no bytes has data"},
  };
  for (const auto& c : cases) {
    Status status = Unpack(c.packed, c.size, &out);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.name;
    EXPECT_NE(status.message.find(c.message), std::string::npos) << c.name << ": "
                                                                 << status.message;
  }
  for (size_t length = 0; length < packed.size(); ++length) {
    Status status = Unpack(Bytes(packed.begin(), packed.begin() + length), data.size(), &out);
    EXPECT_EQ(status.fault, Fault::kDamaged) << "cut at " << length;
  }
  for (size_t at = 0; at < packed.size(); ++at) {
    Bytes flipped = packed;
    flipped[at] ^= 0x10;
    Status status = Unpack(flipped, data.size(), &out);
    EXPECT_TRUE(!status.ok() || out.size() == data.size()) << "flip at " << at;
  }
}

// Streams long enough to be unpacked ahead on a thread of their own: the
// random bytes pack to more than kAheadFromPacked.
Bytes LongData() {
  Bytes data = Edited(CodeLike(200000, 0, 8), 0.03, 9);
  const Bytes random = RandomBytes(200000, 10);
  data.insert(data.end(), random.begin(), random.end());
  return data;
}

TEST(LzmaStream, LongStreamsUnpackAheadInPiecesOfAnySize) {
  const Bytes data = LongData();
  const Bytes packed = Pack(data);
  ASSERT_GE(packed.size(), LzmaReader::kAheadFromPacked);
  for (size_t piece : {size_t(777), size_t(64) << 10, size_t(1) << 20}) {
    Bytes out;
    const Status status = Unpack(packed, data.size(), &out, piece);
    EXPECT_TRUE(status.ok()) << "pieces of " << piece << ": " << status.message;
    EXPECT_TRUE(out == data) << "pieces of " << piece;
  }
}

// A source that fails every read from |fail_from| on.
class FailingReader : public MemoryReader {
 public:
  FailingReader(const Bytes& bytes, uint64_t fail_from)
      : MemoryReader(bytes), fail_from_(fail_from) {}
  bool ReadAt(uint64_t offset, void* out, size_t size) override {
    return offset + size <= fail_from_ && MemoryReader::ReadAt(offset, out, size);
  }

 private:
  uint64_t fail_from_;
};

TEST(LzmaStream, LongStreamsRefuseDamageAndReadFailures) {
  const Bytes data = LongData();
  const Bytes packed = Pack(data);
  Bytes out;
  Bytes trailing = packed;
  trailing.push_back(0);
  Status status = Unpack(trailing, data.size(), &out, 4096);
  EXPECT_EQ(status.fault, Fault::kDamaged);
  EXPECT_NE(status.message.find("does not end where"), std::string::npos) << status.message;
  for (uint64_t size : {uint64_t(data.size()) - 1, uint64_t(data.size()) + 1}) {
    status = Unpack(packed, size, &out, 4096);
    EXPECT_EQ(status.fault, Fault::kDamaged) << size << " for " << data.size();
  }
  for (size_t length = 0; length < packed.size(); length += 4999) {
    status = Unpack(Bytes(packed.begin(), packed.begin() + length), data.size(), &out, 65536);
    EXPECT_EQ(status.fault, Fault::kDamaged) << "cut at " << length;
  }
  for (size_t at = 100; at < packed.size(); at += 7919) {
    Bytes flipped = packed;
    flipped[at] ^= 0x10;
    status = Unpack(flipped, data.size(), &out, 65536);
    EXPECT_TRUE(!status.ok() || out == data) << "flip at " << at;
  }
  const uint64_t packed_size = packed.size();
  for (uint64_t fail_from : {uint64_t(100), packed_size / 2, packed_size - 1}) {
    FailingReader in(packed, fail_from);
    LzmaReader reader(in, data.size(), 1u << 20);
    status = reader.Start();
    Bytes part(4096);
    while (status.ok() && reader.left() > 0) {
      part.resize(std::min<uint64_t>(part.size(), reader.left()));
      status = reader.Read(part.data(), part.size());
    }
    EXPECT_EQ(status.fault, Fault::kReadFailed) << "reads fail from " << fail_from;
  }
}

TEST(LzmaStream, ALongStreamLeftUnfinishedStopsItsUnpacking) {
  const Bytes data = LongData();
  const Bytes packed = Pack(data);
  for (size_t read : {size_t(0), size_t(1000), data.size() / 2}) {
    MemoryReader in(packed);
    LzmaReader reader(in, data.size(), 1u << 20);
    ASSERT_TRUE(reader.Start().ok());
    Bytes part(read);
    ASSERT_TRUE(reader.Read(part.data(), part.size()).ok());
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin())) << read;
    EXPECT_EQ(reader.Finish().fault, Fault::kDamaged) << read;
  }  // each reader goes with its unpacking half done
}

}  // namespace
}  // namespace deltaeng
