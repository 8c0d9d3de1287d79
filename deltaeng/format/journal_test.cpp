#include "deltaeng/format/journal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "deltaeng/format/helper_names.h"
#include "deltaeng/format/xxh64.h"

namespace deltaeng {
namespace {

std::string Hex16(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

Journal Sample() {
  Journal j;
  j.patches = {0x0123456789abcdefull, 0x42};
  j.files.push_back({"Game.exe", "Game.exe.~new", "Game.exe.~old",
                     {true, 20000, 0xfedcba9876543210ull}, {true, 20417, 42}});
  j.files.push_back({"Data\\New Maps\\intro 1.txt", "intro 1.txt.~new", "", {}, {true, 0, 7}});
  j.files.push_back({"readme.txt", "", "readme.txt.~old1", {true, 12, 1}, {}});
  return j;
}

TEST(Journal, ReadsBackWhatItWrites) {
  const Journal written = Sample();
  const std::string text = EncodeJournal(written);
  Journal read;
  ASSERT_TRUE(DecodeJournal(text, &read).ok()) << text;
  EXPECT_EQ(read.patches, written.patches);
  ASSERT_EQ(read.files.size(), written.files.size());
  for (size_t i = 0; i < read.files.size(); ++i) {
    const JournalFile &a = read.files[i], &b = written.files[i];
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.new_helper, b.new_helper);
    EXPECT_EQ(a.old_helper, b.old_helper);
    EXPECT_TRUE(a.before == b.before) << i;
    EXPECT_TRUE(a.after == b.after) << i;
  }
  EXPECT_EQ(text.substr(0, text.find("file ")),
            "DELTAENG journal 2\npatches 2\npatch 0123456789abcdef\n"
            "patch 0000000000000042\nfiles 3\n");
  EXPECT_NE(text.find("\nbefore 20000 fedcba9876543210\nafter 20417 000000000000002a\n"),
            std::string::npos) << text;
}

// A run stopped by an engine that wrote version 1, of one patch, is
// finished by this one.
TEST(Journal, ReadsAJournalOfVersion1) {
  std::string text =
      "DELTAENG journal 1\npatch 0123456789abcdef\nfiles 1\nfile readme.txt\nnew \n"
      "old readme.txt.~old\nbefore 12 0000000000000001\nafter none\n";
  text += "end " + Hex16(Xxh64::Of(text.data(), text.size())) + "\n";
  Journal read;
  ASSERT_TRUE(DecodeJournal(text, &read).ok()) << text;
  EXPECT_EQ(read.patches, std::vector<uint64_t>{0x0123456789abcdefull});
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].old_helper, "readme.txt.~old");
  EXPECT_FALSE(read.files[0].after.present);
}

// A journal cut by a crash, or changed in any byte, reads as damaged.
TEST(Journal, EveryCutAndEveryChangedByteIsDamage) {
  const std::string text = EncodeJournal(Sample());
  Journal read;
  for (size_t length = 0; length < text.size(); ++length)
    EXPECT_EQ(DecodeJournal(text.substr(0, length), &read).fault, Fault::kDamaged) << length;
  for (size_t at = 0; at < text.size(); ++at) {
    for (char flip : {'\x01', '\x20'}) {
      std::string changed = text;
      changed[at] ^= flip;
      EXPECT_EQ(DecodeJournal(changed, &read).fault, Fault::kDamaged) << at;
    }
  }
  EXPECT_EQ(DecodeJournal(text + "\n", &read).fault, Fault::kDamaged);
}

TEST(HelperNames, StayWithinTheLimitsOfNamesAndPaths) {
  const std::string long_name(250, 'n');
  const std::string deep(200, 'd');
  const struct {
    std::string target;
    const char* suffix;
    int attempt;
    std::string name;
  } cases[] = {
      {"C:\\Game\\Game.exe", ".~new", 0, "Game.exe.~new"},
      {"C:\\Game\\Game.exe", ".~old", 12, "Game.exe.~old12"},
      {"Game.exe", ".~new", 1, "Game.exe.~new1"},
      // 250 + 5 fits a name exactly; one more character does not.
      {"\\" + long_name, ".~new", 0, long_name + ".~new"},
      {"\\" + long_name, ".~new", 3, long_name.substr(1) + ".~new3"},
      // The whole path may not pass 259 characters.
      {"C:\\" + deep + "\\" + std::string(54, 'x'), ".~old", 0,
       std::string(50, 'x') + ".~old"},
      {"C:\\" + deep + "\\" + std::string(60, 'x'), ".~old", 0,
       std::string(50, 'x') + ".~old"},
  };
  for (const auto& c : cases) {
    const std::string name = HelperName(c.target, c.suffix, c.attempt);
    EXPECT_EQ(name, c.name) << c.target;
    EXPECT_LE(name.size(), kMaxNameLength);
  }
}

}  // namespace
}  // namespace deltaeng
