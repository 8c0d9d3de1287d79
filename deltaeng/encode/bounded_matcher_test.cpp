#include "deltaeng/encode/bounded_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "deltaeng/decode/entry_data.h"
#include "deltaeng/methods/compact/compact_format.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

class MemorySink : public CompactSink {
 public:
  bool Append(int stream, const uint8_t* data, size_t size) override {
    Bytes& to = stream == compact::kControl      ? streams.control
                : stream == compact::kDifference ? streams.difference
                                                 : streams.extra;
    to.insert(to.end(), data, data + size);
    return true;
  }
  CompactStreams streams;
};

OpenReader Opener(const Bytes& bytes) {
  return [&bytes]() -> std::unique_ptr<Reader> { return std::make_unique<MemoryReader>(bytes); };
}

CompactStreams Bounded(const Bytes& old_file, const Bytes& new_file,
                       const ParallelFor& parallel = InOrder) {
  BoundedMatch options;
  options.memory = uint64_t(256) << 20;
  options.parallel = parallel;
  MemorySink sink;
  EXPECT_TRUE(MatchBounded(Opener(old_file), Opener(new_file), options, sink));
  return std::move(sink.streams);
}

// The new file that the delta of |streams| rebuilds from |old_file|.
Bytes Rebuilt(const CompactStreams& streams, const Bytes& old_file, uint64_t new_size) {
  Bytes delta;
  Method method = Method::kCompact;
  EXPECT_TRUE(PackCompact(streams, &delta, &method));
  PatchEntry entry;
  entry.method = method;
  entry.new_size = new_size;
  MemoryReader data(delta), old_reader(old_file);
  MemoryWriter out;
  const Status status = DecodeEntryData(entry, data, old_reader, out);
  EXPECT_TRUE(status.ok()) << status.message;
  return std::move(out.bytes);
}

// |old| in pieces of |piece| bytes, reordered, some of them left out,
// replaced by new bytes or edited: files of an archive moved about.
Bytes Reordered(const Bytes& old, size_t piece, uint64_t seed) {
  TestRandom random(seed);
  std::vector<Bytes> pieces;
  for (size_t at = 0; at < old.size(); at += piece)
    pieces.emplace_back(old.begin() + at, old.begin() + std::min(old.size(), at + piece));
  for (size_t i = pieces.size(); i > 1; --i) std::swap(pieces[i - 1], pieces[random.Below(i)]);
  Bytes out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i % 9 == 4) continue;
    const Bytes p = i % 7 == 2   ? RandomBytes(pieces[i].size(), seed + i)
                    : i % 5 == 1 ? Edited(pieces[i], 0.02, seed + i)
                                 : pieces[i];
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

TEST(BoundedMatcher, StaysWithinTwoPercentOfTheSuffixArray) {
  const Bytes random = RandomBytes(1 << 20, 1);
  const Bytes code = CodeLike(1 << 20, 0, 2);
  const struct {
    const char* name;
    Bytes old_file, new_file;
  } cases[] = {
      {"scattered edits", random, Edited(random, 0.01, 3)},
      {"archive reordered", random, Reordered(random, 40000, 4)},
      {"code shifted", code, CodeLike(1 << 20, 16, 2)},
      {"code edited and reordered", code, Reordered(Edited(code, 0.005, 5), 70000, 6)},
      {"from nothing", {}, RandomBytes(5000, 7)},
      {"to nothing", random, {}},
  };
  for (const auto& c : cases) {
    const CompactStreams bounded = Bounded(c.old_file, c.new_file);
    EXPECT_TRUE(Rebuilt(bounded, c.old_file, c.new_file.size()) == c.new_file) << c.name;
    const uint64_t bounded_size = EstimateCompact(bounded);
    const uint64_t suffix_size = EstimateCompact(MatchCompact(
        c.old_file.data(), c.old_file.size(), c.new_file.data(), c.new_file.size()));
    EXPECT_LE(double(bounded_size), double(suffix_size) * 1.02 + 64)
        << c.name << ": " << bounded_size << " against " << suffix_size;
  }
}

// Several chunks of the new file, matched side by side in any order: the
// same streams, which rebuild the new file across the chunks' borders.
TEST(BoundedMatcher, GivesTheSameStreamsOnAnyNumberOfThreads) {
  const Bytes old_file = RandomBytes(24 << 20, 8);
  const Bytes new_file = Reordered(old_file, 2 << 20, 9);
  const CompactStreams in_order = Bounded(old_file, new_file);
  const CompactStreams side_by_side =
      Bounded(old_file, new_file, [](size_t count, const std::function<void(size_t)>& task) {
        std::vector<std::thread> threads;
        for (size_t i = count; i-- > 0;) threads.emplace_back(task, i);
        for (std::thread& t : threads) t.join();
      });
  EXPECT_TRUE(in_order.control == side_by_side.control);
  EXPECT_TRUE(in_order.difference == side_by_side.difference);
  EXPECT_TRUE(in_order.extra == side_by_side.extra);
  EXPECT_TRUE(Rebuilt(in_order, old_file, new_file.size()) == new_file);
  // The moved pieces are found: little more than the replaced ones is new.
  EXPECT_LT(in_order.extra.size(), new_file.size() / 5);
}

}  // namespace
}  // namespace deltaeng
