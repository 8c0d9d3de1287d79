/*
 * Checks how registry values turn into text and back, on a fake registry that the tests fill
 * directly. Where reading gives the same empty text for different causes, the tests look at the
 * stored data instead. The count of open keys shows that the functions close what they open.
 */
#include "updater/host/registry_value.h"

#include <gtest/gtest.h>

#include "platform/win32_values.h"
#include "testing/fake_platform.h"

namespace updater {
namespace {

constexpr char kKey[] = "SOFTWARE\\Maker\\Game";

class RegistryValueTest : public ::testing::Test {
 protected:
  fakes::FakePlatform fake;
};

TEST_F(RegistryValueTest, ReadsValuesAsText) {
  fake.registry.SetString(kKey, "Path", "C:\\Game");
  fake.registry.SetString(kKey, "", "default");
  fake.registry.SetString(kKey, "Empty", "");
  fake.registry.SetDword(kKey, "Count", 300);
  fake.registry.SetDword(kKey, "All", 0xFFFFFFFFu);
  // The length is given because a string made from the bare literal would end at its first zero
  // byte.
  fake.registry.SetRaw(kKey, "Multi", platform::kRegMultiSz,
                       std::string("a\0b\0\0", 5));
  fake.registry.SetRaw(kKey, "Zero", platform::kRegBinary, "");
  // The terminator counts towards the 2048 bytes of the buffer: 2047 characters just fit, 2048 do
  // not.
  fake.registry.SetString(kKey, "Fits", std::string(2047, 'x'));
  fake.registry.SetString(kKey, "TooLong", std::string(2048, 'x'));
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"Path", "C:\\Game"},
      {"", "default"},
      {"Empty", ""},
      {"Missing", ""},
      {"Count", "300"},
      {"All", "-1"},
      {"Multi", std::string("a\0b\0", 4)},  // raw bytes but the last
      {"Zero", ""},
      {"Fits", std::string(2047, 'x')},  // 2048 bytes with its terminator
      {"TooLong", ""},                   // 2049 bytes
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadRegistryValue(kKey, c.name), c.text) << c.name;
  EXPECT_EQ(ReadRegistryValue("SOFTWARE\\Missing", "Path"), "");
  // Keys are closed after failed queries too, such as those for the missing and the too long
  // value.
  EXPECT_EQ(fake.registry.OpenKeys(), 0);
}

TEST_F(RegistryValueTest, AKeyThatOnlyReadsCountsAsMissing) {
  fake.registry.SetString(kKey, "Path", "C:\\Game");
  // The value itself is there and readable; the read fails because it opens the key for writing as
  // well.
  fake.registry.DenyWriting(kKey);
  EXPECT_EQ(ReadRegistryValue(kKey, "Path"), "");
  WriteRegistryValue(kKey, "Path", "D:\\");
  // The write reports nothing, so the stored bytes are compared: seven characters and the
  // terminator.
  EXPECT_EQ(fake.registry.Get(kKey, "Path")->data,
            std::string("C:\\Game\0", 8));
}

TEST_F(RegistryValueTest, WritesTextThatReadsBack) {
  fake.registry.AddKey(kKey);
  WriteRegistryValue(kKey, "Language", "UKEnglish");
  WriteRegistryValue(kKey, "Blank", "");
  EXPECT_EQ(ReadRegistryValue(kKey, "Language"), "UKEnglish");
  const auto blank = fake.registry.Get(kKey, "Blank");
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->type, platform::kRegSz);
  // Looks at the stored byte, since reading gives the empty text for a blank value and for a
  // missing one alike.
  EXPECT_EQ(blank->data, std::string(1, '\0'));
  EXPECT_EQ(fake.registry.OpenKeys(), 0);
}

TEST_F(RegistryValueTest, WritingUnderAMissingKeyCreatesNothing) {
  WriteRegistryValue("SOFTWARE\\Missing", "Language", "UKEnglish");
  EXPECT_FALSE(fake.registry.HasKey("SOFTWARE\\Missing"));
}

}  // namespace
}  // namespace updater
