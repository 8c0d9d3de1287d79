// The stand-in's own registry behaviour, beyond what both backends share:
// the file it keeps, and the writes it refuses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/posix/fake_wine_server.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class PrefixRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prefix-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    prefix_ = pattern;
    setenv("WINEPREFIX", prefix_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("WINEPREFIX");
    fs::remove_all(prefix_);
  }

  std::string File() const {
    std::ifstream file(prefix_ + "/system.reg", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void SetFile(const std::string& text) const {
    std::ofstream(prefix_ + "/system.reg", std::ios::binary) << text;
  }
  uint32_t SetText(const std::string& key_path, const std::string& name,
                   const std::string& text) {
    RegistryKey key = 0;
    uint32_t error = registry_.CreateKey(key_path, kKeyWrite, &key);
    if (error != kErrorSuccess) return error;
    error = registry_.SetValue(key, name, kRegSz,
                               reinterpret_cast<const uint8_t*>(text.c_str()),
                               static_cast<uint32_t>(text.size() + 1));
    registry_.CloseKey(key);
    return error;
  }

  Registry& registry_ = BackendRegistry();
  std::string prefix_;
};

TEST_F(PrefixRegistry, AnsiTextIsStoredAsWineEscapes) {
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Caf\xE9", "Name", "Caf\xE9 \x80"));
  EXPECT_NE(std::string::npos,
            File().find("[Software\\\\Caf\\xe9] ")) << File();
  EXPECT_NE(std::string::npos, File().find("\"Name\"=\"Caf\\xe9 \\x20ac\"\n"))
      << File();
}

TEST_F(PrefixRegistry, MalformedFileIsNeitherReadNorRewritten) {
  const std::string damaged =
      "WINE REGISTRY Version 2\n\n[Software\\\\Game] 1\n\"Path\"=\"C:\\\\Game\"\n"
      "\"Broken\"=hex:zz\n";
  SetFile(damaged);
  RegistryKey key = 0;
  EXPECT_EQ(kErrorFileNotFound, registry_.OpenKey("Software\\Game", kKeyRead, &key));
  EXPECT_EQ(kErrorRegistryCorrupt,
            registry_.CreateKey("Software\\Game", kKeyRead, &key));
  EXPECT_EQ(kErrorRegistryCorrupt, SetText("Software\\Other", "x", "y"));
  EXPECT_EQ(damaged, File());
}

TEST_F(PrefixRegistry, FileDamagedAfterOpeningRefusesWrites) {
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "C:\\Game"));
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess, registry_.OpenKey("Software\\Game", kKeyWrite | kKeyRead, &key));
  const std::string damaged = File() + "garbage\n";
  SetFile(damaged);
  const uint8_t data[] = {'x', 0};
  EXPECT_EQ(kErrorRegistryCorrupt, registry_.SetValue(key, "New", kRegSz, data, 2));
  uint32_t size = 0;
  EXPECT_EQ(kErrorFileNotFound, registry_.QueryValue(key, "Path", nullptr, nullptr, &size));
  EXPECT_EQ(damaged, File());
  registry_.CloseKey(key);
}

TEST_F(PrefixRegistry, ChangesOfOthersMeanwhileAreKept) {
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "First", "1"));
  SetFile(File() + ";; written by someone else\n[Software\\\\Other] 5\n"
                   "#unknown option\n\"Theirs\"=dword:00000001\n");
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Second", "2"));
  const std::string file = File();
  for (const char* line : {"\"First\"=\"1\"", "\"Second\"=\"2\"",
                           ";; written by someone else", "[Software\\\\Other] 5",
                           "#unknown option", "\"Theirs\"=dword:00000001"}) {
    EXPECT_NE(std::string::npos, file.find(line)) << line << "\n" << file;
  }
}

TEST_F(PrefixRegistry, WritesAreRefusedWhileAWineServerHoldsThePrefix) {
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "C:\\Game"));
  const std::string before = File();
  RegistryKey key = 0;
  {
    FakeWineServer server(prefix_);
    // Reading and opening for writing go on; changing the file does not.
    ASSERT_EQ(kErrorSuccess, registry_.OpenKey("Software\\Game", kKeyRead | kKeyWrite, &key));
    uint32_t size = 0;
    EXPECT_EQ(kErrorSuccess, registry_.QueryValue(key, "Path", nullptr, nullptr, &size));
    EXPECT_EQ(kErrorSharingViolation, SetText("Software\\Game", "Path", "D:\\Game"));
    EXPECT_EQ(kErrorSharingViolation, SetText("Software\\New", "Path", "D:\\Game"));
    EXPECT_EQ(before, File());
  }
  EXPECT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "D:\\Game"));
  registry_.CloseKey(key);
}

TEST_F(PrefixRegistry, MissingPrefixFolderIsPathNotFound) {
  setenv("WINEPREFIX", (prefix_ + "/missing").c_str(), 1);
  RegistryKey key = 0;
  EXPECT_EQ(kErrorFileNotFound, registry_.OpenKey("Software", kKeyRead, &key));
  EXPECT_EQ(kErrorPathNotFound, registry_.CreateKey("Software\\Game", kKeyRead, &key));
  EXPECT_FALSE(fs::exists(prefix_ + "/missing"));
}

// Wine lets a key be made below a key that may only be read; the stand-in
// cannot write a read-only system.reg and refuses, as Windows does.
TEST_F(PrefixRegistry, NoKeyIsMadeInAReadOnlyStore) {
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "C:\\Game"));
  ASSERT_EQ(0, chmod((prefix_ + "/system.reg").c_str(), 0444));
  const std::string before = File();
  RegistryKey key = 0;
  EXPECT_EQ(kErrorAccessDenied,
            registry_.CreateKey("Software\\Game\\New", kKeyRead, &key));
  EXPECT_EQ(kErrorSuccess, registry_.CreateKey("Software\\Game", kKeyRead, &key));
  registry_.CloseKey(key);
  EXPECT_EQ(before, File());
}

TEST_F(PrefixRegistry, ClosedOrUnknownKeyIsInvalidHandle) {
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess, registry_.CreateKey("Software\\Game", kKeyRead, &key));
  ASSERT_EQ(kErrorSuccess, registry_.CloseKey(key));
  uint32_t size = 0;
  EXPECT_EQ(kErrorInvalidHandle, registry_.QueryValue(key, "", nullptr, nullptr, &size));
  EXPECT_EQ(kErrorInvalidHandle, registry_.SetValue(key, "", kRegSz, nullptr, 0));
  EXPECT_EQ(kErrorInvalidHandle, registry_.CloseKey(key));
}

}  // namespace
}  // namespace platform
