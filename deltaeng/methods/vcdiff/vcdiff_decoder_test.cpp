#include "deltaeng/methods/vcdiff/vcdiff_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deltaeng/encode/vcdiff_encoder.h"
#include "deltaeng/methods/vcdiff/adler32.h"
#include "deltaeng/methods/vcdiff/vcdiff_format.h"
#include "deltaeng/testing/test_data.h"

namespace deltaeng {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Instruction codes of the default table.
constexpr uint8_t kRunCode = 0;
uint8_t AddCode(int size) { return uint8_t(1 + size); }
uint8_t CopyCode(int size, int mode) {
  return uint8_t(19 + 16 * mode + (size == 0 ? 0 : size - 3));
}

struct WindowSpec {
  uint8_t indicator = 0;
  uint64_t segment_size = 0, segment_offset = 0;
  uint64_t target_size = 0;
  std::string data, instructions, addresses;
  uint32_t checksum = 0;
};

std::string Integer(uint64_t value) {
  std::string s;
  vcdiff::AppendInteger(s, value);
  return s;
}

std::string Window(const WindowSpec& w) {
  std::string out(1, char(w.indicator));
  if (w.indicator & vcdiff::kWindowSource)
    out += Integer(w.segment_size) + Integer(w.segment_offset);
  std::string body = Integer(w.target_size) + '\0' + Integer(w.data.size()) +
                     Integer(w.instructions.size()) + Integer(w.addresses.size());
  if (w.indicator & vcdiff::kWindowAdler32)
    for (int shift = 24; shift >= 0; shift -= 8) body += char(w.checksum >> shift);
  body += w.data + w.instructions + w.addresses;
  return out + Integer(body.size()) + body;
}

Bytes Delta(const std::string& windows, uint8_t header = 0) {
  return B(std::string("\xD6\xC3\xC4\x00", 4) + char(header) + windows);
}

const Bytes kSource = B("abcdefghij");

Status Decode(const Bytes& delta, const Bytes& source, Bytes* out) {
  MemoryReader delta_reader(delta), source_reader(source);
  MemoryWriter target;
  Status status = DecodeVcdiff(delta_reader, source_reader, target);
  *out = target.bytes;
  return status;
}

std::string Codes(std::initializer_list<uint8_t> codes) {
  return std::string(codes.begin(), codes.end());
}

WindowSpec FromSource(uint64_t target_size, std::string data,
                      std::string instructions, std::string addresses) {
  return {vcdiff::kWindowSource, 10, 0, target_size, std::move(data),
          std::move(instructions), std::move(addresses)};
}

TEST(VcdiffDecoder, DecodesEveryInstructionAndAddressMode) {
  const struct {
    const char* name;
    std::string delta;
    std::string expected;
  } cases[] = {
      {"add", Window({0, 0, 0, 3, "xyz", Codes({AddCode(3)}), ""}), "xyz"},
      {"add with explicit size", Window({0, 0, 0, 3, "xyz", Codes({AddCode(0), 3}), ""}),
       "xyz"},
      {"run", Window({0, 0, 0, 5, "z", Codes({kRunCode, 5}), ""}), "zzzzz"},
      {"copy from source, self mode",
       Window(FromSource(4, "", Codes({CopyCode(4, 0)}), Codes({2}))), "cdef"},
      {"copy with explicit size",
       Window(FromSource(3, "", Codes({CopyCode(0, 0), 3}), Codes({7}))), "hij"},
      {"copy overlapping the target byte by byte",
       Window({0, 0, 0, 7, "ab", Codes({AddCode(2), CopyCode(5, 0)}), Codes({0})}),
       "abababa"},
      {"here mode",
       Window(FromSource(6, "xy", Codes({AddCode(2), CopyCode(4, 1)}), Codes({9}))),
       "xydefg"},
      {"near mode",
       Window(FromSource(8, "", Codes({CopyCode(4, 0), CopyCode(4, 2)}), Codes({1, 4}))),
       "bcdefghi"},
      {"same mode",
       Window(FromSource(8, "", Codes({CopyCode(4, 0), CopyCode(4, 6)}), Codes({6, 6}))),
       "ghijghij"},
      {"add and copy in one code",
       Window(FromSource(5, "Q", Codes({163}), Codes({0}))), "Qabcd"},
      {"copy and add in one code",
       Window(FromSource(5, "Q", Codes({247}), Codes({0}))), "abcdQ"},
      {"copy from the source running on into the target",
       Window({vcdiff::kWindowSource, 3, 7, 5, "", Codes({CopyCode(5, 0)}), Codes({1})}),
       "ijiji"},
      {"two windows, the cache reset between them",
       Window(FromSource(4, "", Codes({CopyCode(4, 0)}), Codes({2}))) +
           Window(FromSource(4, "", Codes({CopyCode(4, 2)}), Codes({5}))),
       "cdeffghi"},
      {"checksum", Window({vcdiff::kWindowAdler32, 0, 0, 3, "xyz", Codes({AddCode(3)}),
                           "", Adler32(reinterpret_cast<const uint8_t*>("xyz"), 3)}),
       "xyz"},
      {"empty window", Window({0, 0, 0, 0, "", "", ""}), ""},
      {"copy of nothing into an empty window",
       Window({vcdiff::kWindowSource, 10, 0, 0, "", Codes({CopyCode(0, 0), 0}), Codes({0})}), ""},
      {"no window", "", ""},
  };
  for (const auto& c : cases) {
    Bytes out;
    Status status = Decode(Delta(c.delta), kSource, &out);
    EXPECT_TRUE(status.ok()) << c.name << ": " << status.message;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.name;
  }
}

TEST(VcdiffDecoder, SkipsAnApplicationHeader) {
  Bytes out;
  const std::string window = Window({0, 0, 0, 2, "ok", Codes({AddCode(2)}), ""});
  Status status = Decode(Delta("\x03" "abc" + window, 0x04), kSource, &out);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(out, B("ok"));
}

TEST(VcdiffDecoder, RefusesWhatItDoesNotImplementOrWhatIsDamaged) {
  const std::string add = Window({0, 0, 0, 3, "xyz", Codes({AddCode(3)}), ""});
  std::string compressed_sections = add;
  compressed_sections[3] = 1;  // indicator, size, target size, then this
  const struct {
    const char* name;
    Bytes delta;
    Fault fault;
    const char* message;
  } cases[] = {
      {"not a delta", B("PK\x03\x04\x00"), Fault::kDamaged,
       "does not start with the VCDIFF magic"},
      {"another version", B(std::string("\xD6\xC3\xC4\x01\x00", 5)), Fault::kUnsupported,
       "VCDIFF version 1"},
      {"secondary compression", Delta(add, 0x01), Fault::kUnsupported,
       "secondary compression"},
      {"custom code table", Delta(add, 0x02), Fault::kUnsupported, "its own code table"},
      {"unknown header bits", Delta(add, 0x10), Fault::kUnsupported, "unknown indicator"},
      {"source from the target",
       Delta(Window({vcdiff::kWindowTarget, 0, 0, 3, "xyz", Codes({AddCode(3)}), ""})),
       Fault::kUnsupported, "earlier parts of the new file"},
      {"compressed sections", Delta(compressed_sections), Fault::kUnsupported,
       "compressed"},
      {"huge target window", Delta(Window({0, 0, 0, (16u << 20) + 1, "", "", ""})),
       Fault::kUnsupported, "larger than the 16 MiB"},
      {"source segment past the old file",
       Delta(Window({vcdiff::kWindowSource, 4, 7, 4, "", Codes({CopyCode(4, 0)}), Codes({0})})),
       Fault::kDamaged, "past the end of the old file"},
      {"copy from beyond what is decoded",
       Delta(Window({0, 0, 0, 6, "ab", Codes({AddCode(2), CopyCode(4, 0)}), Codes({2})})),
       Fault::kDamaged, "beyond the bytes decoded so far"},
      {"here address before the start",
       Delta(Window(FromSource(4, "", Codes({CopyCode(4, 1)}), Codes({11})))),
       Fault::kDamaged, "before the start"},
      {"add past the data",
       Delta(Window({0, 0, 0, 4, "xyz", Codes({AddCode(4)}), ""})), Fault::kDamaged,
       "past the end of the data section"},
      {"run without its byte", Delta(Window({0, 0, 0, 4, "", Codes({kRunCode, 4}), ""})),
       Fault::kDamaged, "RUN reads past"},
      {"copy without its address",
       Delta(Window(FromSource(4, "", Codes({CopyCode(4, 0)}), ""))), Fault::kDamaged,
       "address is cut off"},
      {"instructions writing past the window",
       Delta(Window({0, 0, 0, 2, "xyz", Codes({AddCode(3)}), ""})), Fault::kDamaged,
       "past the end of its window"},
      {"window not filled", Delta(Window({0, 0, 0, 4, "xyz", Codes({AddCode(3)}), ""})),
       Fault::kDamaged, "do not fill its target"},
      {"data left over", Delta(Window({0, 0, 0, 2, "xyz", Codes({AddCode(2)}), ""})),
       Fault::kDamaged, "no instruction uses"},
      {"wrong checksum",
       Delta(Window({vcdiff::kWindowAdler32, 0, 0, 3, "xyz", Codes({AddCode(3)}), "", 7})),
       Fault::kDamaged, "checksum"},
      {"size cut off", Delta(Window({0, 0, 0, 3, "", Codes({AddCode(0)}), ""})),
       Fault::kDamaged, "instruction size is cut off"},
  };
  for (const auto& c : cases) {
    Bytes out;
    Status status = Decode(c.delta, kSource, &out);
    EXPECT_EQ(status.fault, c.fault) << c.name << ": " << status.message;
    EXPECT_NE(status.message.find(c.message), std::string::npos)
        << c.name << ": " << status.message;
  }
}

// A delta of two windows with every kind of instruction, cut short at every
// length and with every byte flipped: the decoder reports damage or, where
// the cut falls between windows, gives a shorter target, and never reads
// outside its buffers (checked by the sanitizers).
TEST(VcdiffDecoder, SurvivesTruncationAndFlippedBytes) {
  const Bytes old = RandomBytes(3000, 1);
  Bytes target = Edited(old, 0.05, 2);
  target.insert(target.end(), 200, 'z');
  MemoryWriter encoded;
  ASSERT_TRUE(EncodeVcdiff(old.data(), old.size(), target.data(), target.size(), encoded));
  const Bytes delta = encoded.bytes;
  Bytes out;
  ASSERT_TRUE(Decode(delta, old, &out).ok());
  ASSERT_EQ(out, target);
  for (size_t length = 0; length < delta.size(); ++length) {
    Status status = Decode(Bytes(delta.begin(), delta.begin() + length), old, &out);
    if (status.ok())
      EXPECT_LT(out.size(), target.size()) << "cut at " << length;
    else
      EXPECT_EQ(status.fault, Fault::kDamaged) << "cut at " << length << ": " << status.message;
  }
  for (size_t at = 0; at < delta.size(); ++at) {
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      Bytes damaged = delta;
      damaged[at] ^= mask;
      Decode(damaged, old, &out);
    }
  }
}

}  // namespace
}  // namespace deltaeng
