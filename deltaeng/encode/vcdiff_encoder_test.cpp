#include "deltaeng/encode/vcdiff_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "deltaeng/methods/vcdiff/vcdiff_decoder.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(size_t size, uint64_t seed) {
  static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta\n",
                                       "epsilon ", "zeta ", "eta\n", "theta "};
  TestRandom random(seed);
  Bytes out;
  while (out.size() < size) {
    const char* word = kWords[random.Below(8)];
    out.insert(out.end(), word, word + std::char_traits<char>::length(word));
  }
  out.resize(size);
  return out;
}

struct Pair {
  const char* name;
  Bytes old_bytes;
  Bytes new_bytes;
};

std::vector<Pair> Pairs() {
  const Bytes random = RandomBytes(100000, 3);
  const Bytes text = Text(50000, 4);
  Bytes repeated = RandomBytes(1000, 5);
  for (int i = 0; i < 5; ++i) repeated.insert(repeated.end(), repeated.begin(), repeated.begin() + 1000);
  const Bytes big = RandomBytes(9u << 20, 6);
  return {
      {"both empty", {}, {}},
      {"from nothing", {}, RandomBytes(5000, 7)},
      {"to nothing", random, {}},
      {"unchanged", random, random},
      {"scattered edits", random, Edited(random, 0.01, 8)},
      {"many edits", random, Edited(random, 0.2, 9)},
      {"edited text", text, Edited(text, 0.02, 10)},
      {"new content repeating itself", {}, repeated},
      {"long run", random, Bytes(70000, 0)},
      {"shorter than a key", Bytes{1, 2, 3, 4, 5, 6, 7}, Bytes{1, 2, 3}},
      {"windows over 4 MiB", big, Edited(big, 0.01, 11)},
  };
}

Bytes Encode(const Bytes& old_bytes, const Bytes& new_bytes) {
  MemoryWriter out;
  EXPECT_TRUE(EncodeVcdiff(old_bytes.data(), old_bytes.size(), new_bytes.data(),
                           new_bytes.size(), out));
  return out.bytes;
}

Status Decode(const Bytes& delta, const Bytes& source, Bytes* out) {
  MemoryReader delta_reader(delta), source_reader(source);
  MemoryWriter target;
  Status status = DecodeVcdiff(delta_reader, source_reader, target);
  *out = target.bytes;
  return status;
}

TEST(VcdiffEncoder, RoundTrips) {
  for (const Pair& pair : Pairs()) {
    const Bytes delta = Encode(pair.old_bytes, pair.new_bytes);
    Bytes out;
    Status status = Decode(delta, pair.old_bytes, &out);
    ASSERT_TRUE(status.ok()) << pair.name << ": " << status.message;
    EXPECT_TRUE(out == pair.new_bytes) << pair.name;
  }
}

TEST(VcdiffEncoder, FindsWhatTheNewFileShares) {
  const Bytes old_bytes = RandomBytes(200000, 12);
  const Bytes new_bytes = Edited(old_bytes, 0.01, 13);
  // About 1% of the bytes are new; the rest must cost little.
  EXPECT_LT(Encode(old_bytes, new_bytes).size(), new_bytes.size() / 40);
  EXPECT_LT(Encode(old_bytes, old_bytes).size(), 100u);
  Bytes repeated = RandomBytes(1000, 14);
  for (int i = 0; i < 50; ++i) repeated.insert(repeated.end(), repeated.begin(), repeated.begin() + 1000);
  EXPECT_LT(Encode({}, repeated).size(), 1200u);
}

// xdelta3 is the public tool that makes and checks our deltas.
class Xdelta3 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("xdelta3 -V >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xdelta3 is not installed: the interoperation is not checked";
    folder_ = std::filesystem::temp_directory_path() /
              ("deltaeng_xdelta3_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::string Put(const char* name, const Bytes& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  Bytes Get(const char* name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  int Run(const std::string& command) {
    return std::system((command + " 2>" + (folder_ / "errors").string()).c_str());
  }

  std::filesystem::path folder_;
};

TEST_F(Xdelta3, WeApplyItsDeltas) {
  for (const Pair& pair : Pairs()) {
    const std::string old_path = Put("old", pair.old_bytes);
    const std::string new_path = Put("new", pair.new_bytes);
    const std::string delta_path = (folder_ / "delta").string();
    ASSERT_EQ(Run("xdelta3 -e -f -S none -A -n -s " + old_path + " " + new_path + " " +
                  delta_path), 0) << pair.name;
    Bytes out;
    Status status = Decode(Get("delta"), pair.old_bytes, &out);
    ASSERT_TRUE(status.ok()) << pair.name << ": " << status.message;
    EXPECT_TRUE(out == pair.new_bytes) << pair.name;
  }
}

TEST_F(Xdelta3, WeCheckItsWindowChecksums) {
  const Bytes old_bytes = RandomBytes(20000, 15);
  const Bytes new_bytes = Edited(old_bytes, 0.05, 16);
  const std::string old_path = Put("old", old_bytes);
  const std::string new_path = Put("new", new_bytes);
  ASSERT_EQ(Run("xdelta3 -e -f -S none -A -s " + old_path + " " + new_path + " " +
                (folder_ / "delta").string()), 0);
  Bytes delta = Get("delta"), out;
  ASSERT_TRUE(Decode(delta, old_bytes, &out).ok());
  EXPECT_TRUE(out == new_bytes);
  // The target's last byte comes from the data section, near the end of
  // the delta; change it, and only the checksum tells.
  delta[delta.size() - 1 - 3] ^= 0x55;
  Status status = Decode(delta, old_bytes, &out);
  EXPECT_EQ(status.fault, Fault::kDamaged) << status.message;
}

TEST_F(Xdelta3, ItAppliesOurDeltas) {
  for (const Pair& pair : Pairs()) {
    const std::string old_path = Put("old", pair.old_bytes);
    Put("delta", Encode(pair.old_bytes, pair.new_bytes));
    ASSERT_EQ(Run("xdelta3 -d -f -s " + old_path + " " + (folder_ / "delta").string() +
                  " " + (folder_ / "out").string()), 0) << pair.name;
    EXPECT_TRUE(Get("out") == pair.new_bytes) << pair.name;
  }
}

}  // namespace
}  // namespace deltaeng
