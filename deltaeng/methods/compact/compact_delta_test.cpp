#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deltaeng/encode/block_stream_writer.h"
#include "deltaeng/encode/compact_encoder.h"
#include "deltaeng/encode/lzma_writer.h"
#include "deltaeng/encode/vcdiff_encoder.h"
#include "deltaeng/format/patch_format.h"
#include "deltaeng/methods/compact/compact_decoder.h"
#include "deltaeng/methods/compact/compact_format.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

Status Decode(const Bytes& delta, const Bytes& old_file, uint64_t new_size, Bytes* out,
              Method method = Method::kCompact) {
  MemoryReader in(delta), old_reader(old_file);
  MemoryWriter writer;
  Status status = DecodeCompact(in, old_reader, new_size, writer, method);
  *out = std::move(writer.bytes);
  return status;
}

Bytes Encode(const Bytes& old_file, const Bytes& new_file) {
  Bytes delta;
  EXPECT_TRUE(EncodeCompact(old_file.data(), old_file.size(), new_file.data(), new_file.size(),
                            &delta));
  return delta;
}

TEST(CompactDelta, RebuildsTheNewFile) {
  const Bytes random = RandomBytes(100000, 1);
  Bytes inserted = random;
  inserted.insert(inserted.begin() + 50000, 3000, 'i');
  Bytes moved(random.begin() + 60000, random.end());
  moved.insert(moved.end(), random.begin(), random.begin() + 60000);
  const struct {
    const char* name;
    Bytes old_file, new_file;
  } cases[] = {
      {"both empty", {}, {}},
      {"from nothing", {}, RandomBytes(5000, 2)},
      {"to nothing", random, {}},
      {"one byte each", Bytes{7}, Bytes{9}},
      {"unchanged", random, random},
      {"scattered edits", random, Edited(random, 0.01, 3)},
      {"many edits", random, Edited(random, 0.3, 4)},
      {"insertion", random, inserted},
      {"halves swapped", random, moved},
      {"unrelated", random, RandomBytes(50000, 5)},
      {"long runs", Bytes(70000, 0), Bytes(90000, 0)},
      {"code shifted", CodeLike(50000, 0, 6), CodeLike(50000, 16, 6)},
  };
  for (const auto& c : cases) {
    const Bytes delta = Encode(c.old_file, c.new_file);
    Bytes out;
    Status status = Decode(delta, c.old_file, c.new_file.size(), &out);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.message;
    EXPECT_TRUE(out == c.new_file) << c.name;
  }
}

TEST(CompactDelta, StoresApproximateMatchesSmallerThanVcdiff) {
  // Code moved by an insertion: every address inside it changes, which
  // VCDIFF can only send as new bytes.
  const Bytes old_file = CodeLike(100000, 0, 7);
  Bytes new_file = CodeLike(100000, 64, 7);
  new_file.insert(new_file.begin() + 1000, 64, 0x90);
  const Bytes compact = Encode(old_file, new_file);
  MemoryWriter vcdiff;
  ASSERT_TRUE(EncodeVcdiff(old_file.data(), old_file.size(), new_file.data(), new_file.size(),
                           vcdiff));
  EXPECT_LT(compact.size() * 4, vcdiff.bytes.size());
  const Bytes same = Encode(old_file, old_file);
  EXPECT_LT(same.size(), 200u);
}

// The quick estimate orders candidate deltas as their packed sizes do and
// is never below them; the packed streams are what EncodeCompact writes.
TEST(CompactDelta, EstimatesOrderDeltasAsPackingDoes) {
  const Bytes new_file = Edited(CodeLike(60000, 32, 8), 0.01, 9);
  const Bytes close = CodeLike(60000, 0, 8), far = Edited(close, 0.3, 10);
  const CompactStreams from_close =
      MatchCompact(close.data(), close.size(), new_file.data(), new_file.size());
  const CompactStreams from_far =
      MatchCompact(far.data(), far.size(), new_file.data(), new_file.size());
  Bytes close_delta, far_delta;
  ASSERT_TRUE(PackCompact(from_close, &close_delta));
  ASSERT_TRUE(PackCompact(from_far, &far_delta));
  EXPECT_EQ(close_delta, Encode(close, new_file));
  EXPECT_LT(close_delta.size(), far_delta.size());
  const uint64_t close_estimate = EstimateCompact(from_close);
  const uint64_t far_estimate = EstimateCompact(from_far);
  EXPECT_LT(close_estimate, far_estimate);
  EXPECT_GE(close_estimate, close_delta.size());
  EXPECT_GE(far_estimate, far_delta.size());
}

// A compact delta made of the given streams: of method 1, or of method 3.
Bytes Delta(const Bytes& control, const Bytes& difference, const Bytes& extra,
            Method method = Method::kCompact) {
  const Bytes* streams[] = {&control, &difference, &extra};
  compact::Header header;
  Bytes body;
  for (int i = 0; i < compact::kStreams; ++i) {
    Bytes packed;
    if (method == Method::kBlocks)
      EXPECT_TRUE(PackBlocks(streams[i]->data(), streams[i]->size(), kLzmaModelGeneral, &packed));
    else
      EXPECT_TRUE(PackLzma(streams[i]->data(), streams[i]->size(), 1u << 16, &packed));
    header.unpacked[i] = streams[i]->size();
    header.packed[i] = packed.size();
    body.insert(body.end(), packed.begin(), packed.end());
  }
  Bytes out(compact::kHeaderSize);
  compact::EncodeHeader(header, out.data());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes Steps(std::initializer_list<compact::Step> steps) {
  Bytes control;
  for (const compact::Step& s : steps) compact::PutStep(s, &control);
  return control;
}

TEST(CompactDelta, RefusesStepsOutsideEitherFile) {
  const Bytes old_file = {10, 20, 30, 40, 50};
  const Bytes four_zeros(4, 0), two_extra = {1, 2};
  const Bytes good = Delta(Steps({{2, 1, 1}, {2, 1, -4}}), four_zeros, two_extra);
  Bytes out;
  Status good_status = Decode(good, old_file, 6, &out);
  ASSERT_TRUE(good_status.ok()) << good_status.message;
  EXPECT_EQ(out, (Bytes{10, 20, 1, 40, 50, 2}));

  Bytes header_past_end = good;
  header_past_end[8] += 100;  // the control stream's length
  Bytes bytes_after = good;
  bytes_after.push_back(0);
  Bytes wide_integer = Steps({{1, 0, 0}});
  wide_integer[0] |= 0x80;
  wide_integer.insert(wide_integer.begin() + 1, {0x80, 0x80, 0x80, 0x80});
  const struct {
    const char* name;
    Bytes delta;
    uint64_t new_size;
    const char* message;
  } cases[] = {
      {"cut inside the header", Bytes(good.begin(), good.begin() + 20), 6, "cut short"},
      {"streams past its end", header_past_end, 6, "run past its end"},
      {"bytes after the streams", bytes_after, 6, "more than its streams"},
      {"streams not the new size", good, 7, "do not add up"},
      {"copy past the old end", Delta(Steps({{6, 0, 0}}), Bytes(6, 0), {}), 6,
       "reads outside the old file"},
      {"copy after a seek to the end", Delta(Steps({{0, 0, 5}, {1, 0, 0}}), Bytes(1, 0), {}), 1,
       "reads outside the old file"},
      {"seek before the start", Delta(Steps({{1, 0, -2}}), Bytes(1, 0), {}), 1,
       "moves outside the old file"},
      {"seek past the end", Delta(Steps({{0, 1, 6}}), {}, Bytes(1, 0)), 1,
       "moves outside the old file"},
      {"more than the new file", Delta(Steps({{2, 0, 0}, {1, 0, 0}}), Bytes(2, 0), {}), 2,
       "past the end of the new file"},
      {"control ending inside a step", Delta(Bytes{2, 0}, Bytes(2, 0), {}), 2,
       "ends inside a step"},
      {"control going on", Delta(Steps({{2, 0, 0}, {0, 0, 0}}), Bytes(2, 0), {}), 2,
       "goes on past the end"},
      {"control ending early", Delta(Steps({{1, 0, 0}}), Bytes(2, 0), {}), 2,
       "ends inside a step"},
      {"number of six bytes", Delta(wide_integer, Bytes(1, 0), {}), 1, "too large"},
      {"number of 2^32", Delta(Bytes{0x80, 0x80, 0x80, 0x80, 0x10, 0, 0}, {}, Bytes(1, 0)), 1,
       "too large"},
  };
  for (const auto& c : cases) {
    Status status = Decode(c.delta, old_file, c.new_size, &out);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.name;
    EXPECT_NE(status.message.find(c.message), std::string::npos) << c.name << ": "
                                                                 << status.message;
    EXPECT_LE(out.size(), c.new_size) << c.name;
  }
}

// Method 3: integers of up to ten bytes below 2^63, over block streams.
TEST(CompactDelta, Method3ReadsIntegersOfTenBytes) {
  const Bytes old_file = {10, 20, 30, 40, 50};
  // Copy 2 in ten bytes (its last groups zero), then extra 1 and seek 0.
  const Bytes ten = {0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 1, 0};
  Bytes eleven = ten;
  eleven[9] = 0x80;
  eleven.insert(eleven.begin() + 10, 0x00);
  Bytes two_to_63 = ten;
  two_to_63[9] = 0x01;  // bit 63
  const Bytes difference = {1, 2}, extra = {7};
  Bytes out;
  Status status = Decode(Delta(ten, difference, extra, Method::kBlocks), old_file, 3, &out,
                         Method::kBlocks);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(out, (Bytes{11, 22, 7}));
  const struct {
    const char* name;
    Bytes delta;
    Method method;
  } refused[] = {
      {"ten bytes in method 1", Delta(ten, difference, extra), Method::kCompact},
      {"eleven bytes", Delta(eleven, difference, extra, Method::kBlocks), Method::kBlocks},
      {"2^63", Delta(two_to_63, difference, extra, Method::kBlocks), Method::kBlocks},
  };
  for (const auto& c : refused) {
    status = Decode(c.delta, old_file, 3, &out, c.method);
    EXPECT_EQ(status.fault, Fault::kDamaged) << c.name;
    EXPECT_NE(status.message.find("too large"), std::string::npos) << c.name << ": "
                                                                   << status.message;
  }
}

TEST(CompactDelta, SurvivesEveryCutAndFlippedByte) {
  const Bytes old_file = RandomBytes(3000, 8);
  const Bytes new_file = Edited(old_file, 0.05, 9);
  const CompactStreams streams =
      MatchCompact(old_file.data(), old_file.size(), new_file.data(), new_file.size());
  for (Method method : {Method::kCompact, Method::kBlocks}) {
    const Bytes delta = method == Method::kCompact
                            ? Encode(old_file, new_file)
                            : Delta(streams.control, streams.difference, streams.extra, method);
    Bytes out;
    Status status = Decode(delta, old_file, new_file.size(), &out, method);
    ASSERT_TRUE(status.ok()) << status.message;
    ASSERT_EQ(out, new_file);
    for (size_t length = 0; length < delta.size(); ++length) {
      status = Decode(Bytes(delta.begin(), delta.begin() + length), old_file, new_file.size(),
                      &out, method);
      EXPECT_EQ(status.fault, Fault::kDamaged) << "cut at " << length;
    }
    for (size_t at = 0; at < delta.size(); ++at) {
      Bytes flipped = delta;
      flipped[at] ^= 0x04;
      status = Decode(flipped, old_file, new_file.size(), &out, method);
      EXPECT_LE(out.size(), new_file.size()) << "flip at " << at;
      if (status.ok()) {
        EXPECT_EQ(out.size(), new_file.size()) << "flip at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace deltaeng
