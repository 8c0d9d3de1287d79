// The stand-in's own registry behaviour, beyond what both backends share:
// the file it keeps, and the writes it refuses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/registry/fake_wine_server.h"
#include "platform/posix/registry/pending_registry.h"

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
    WritePendingRegistryChanges();
    unsetenv("WINEPREFIX");
    fs::remove_all(prefix_);
  }

  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string Journal() const { return prefix_ + "/.system.reg-journal"; }
  // system.reg once the changes kept in the journal are written into it.
  std::string File() const {
    WritePendingRegistryChanges();
    return Read(prefix_ + "/system.reg");
  }
  // system.reg and the journal as they are, to show that nothing changed.
  std::string Stored() const {
    return Read(prefix_ + "/system.reg") + "\n[journal]\n" + Read(Journal());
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
  File();
  const std::string before = Stored();
  RegistryKey key = 0;
  {
    FakeWineServer server(prefix_);
    // Reading and opening for writing go on; changing the file does not.
    ASSERT_EQ(kErrorSuccess, registry_.OpenKey("Software\\Game", kKeyRead | kKeyWrite, &key));
    uint32_t size = 0;
    EXPECT_EQ(kErrorSuccess, registry_.QueryValue(key, "Path", nullptr, nullptr, &size));
    EXPECT_EQ(kErrorSharingViolation, SetText("Software\\Game", "Path", "D:\\Game"));
    EXPECT_EQ(kErrorSharingViolation, SetText("Software\\New", "Path", "D:\\Game"));
    EXPECT_EQ(before, Stored());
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
  WritePendingRegistryChanges();
  ASSERT_EQ(0, chmod((prefix_ + "/system.reg").c_str(), 0444));
  const std::string before = Stored();
  RegistryKey key = 0;
  EXPECT_EQ(kErrorAccessDenied,
            registry_.CreateKey("Software\\Game\\New", kKeyRead, &key));
  EXPECT_EQ(kErrorSuccess, registry_.CreateKey("Software\\Game", kKeyRead, &key));
  registry_.CloseKey(key);
  EXPECT_EQ(before, Stored());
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

// A write that the store cannot make says so in one line on standard error,
// and changes nothing; a write refused as Windows refuses it says nothing.
TEST_F(PrefixRegistry, FailedWritesAreSaidOnStandardError) {
  struct Case {
    const char* name;
    // Makes the write fail; what it returns undoes that when destroyed.
    std::function<std::shared_ptr<void>(const std::string& prefix)> fail;
    uint32_t error;
    std::string reason;  // empty: nothing is said
  };
  const std::string file = "/system.reg";
  const Case cases[] = {
      {"malformed file",
       [&](const std::string& prefix) {
         std::ofstream(prefix + file, std::ios::app) << "garbage\n";
         return nullptr;
       },
       kErrorRegistryCorrupt,
       prefix_ + file + " cannot be read or is not a registry file"},
      {"read-only file",
       [&](const std::string& prefix) {
         chmod((prefix + file).c_str(), 0444);
         return nullptr;
       },
       kErrorAccessDenied, prefix_ + file + " is read-only"},
      {"Wine server",
       [](const std::string& prefix) {
         return std::make_shared<FakeWineServer>(prefix);
       },
       kErrorSharingViolation,
       "a Wine server is running for the prefix " + prefix_},
      // The file size limit fails the writing as a full disk does, and also
      // for root: the journal is past it already.
      {"full disk",
       [](const std::string&) {
         struct rlimit before;
         getrlimit(RLIMIT_FSIZE, &before);
         struct rlimit limit = before;
         limit.rlim_cur = 2048;
         signal(SIGXFSZ, SIG_IGN);
         setrlimit(RLIMIT_FSIZE, &limit);
         return std::shared_ptr<void>(nullptr, [before](void*) {
           setrlimit(RLIMIT_FSIZE, &before);
           signal(SIGXFSZ, SIG_DFL);
         });
       },
       kErrorDiskFull, "writing " + Journal() + " failed: File too large"},
      {"missing key",
       [&](const std::string&) {
         return nullptr;
       },
       kErrorFileNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(prefix_ + file);
    ASSERT_EQ(kErrorSuccess,
              SetText("Software\\Game", "Filler", std::string(4000, 'f')));
    RegistryKey key = 0;
    ASSERT_EQ(kErrorSuccess,
              registry_.OpenKey("Software\\Game", kKeyWrite, &key));
    WritePendingRegistryChanges();
    ASSERT_EQ(kErrorSuccess,
              SetText("Software\\Game", "Kept", std::string(4000, 'k')));
    if (c.reason.empty()) {
      fs::remove(prefix_ + file);
      fs::remove(Journal());
    }
    std::shared_ptr<void> failing = c.fail(prefix_);
    const std::string before = Stored();
    const uint8_t data[] = {'1', 0};
    testing::internal::CaptureStderr();
    const uint32_t error = registry_.SetValue(key, "Version", kRegSz, data, 2);
    const std::string said = testing::internal::GetCapturedStderr();
    failing.reset();
    registry_.CloseKey(key);
    chmod((prefix_ + file).c_str(), 0644);
    EXPECT_EQ(c.error, error);
    EXPECT_EQ(before, Stored());
    EXPECT_EQ(c.reason.empty()
                  ? ""
                  : "registry: the value \"Version\" of "
                    "HKEY_LOCAL_MACHINE\\Software\\Game not written: " +
                        c.reason + "\n",
              said);
  }
}

// Leftovers of writers killed before their rename are removed by the next
// write; a system.reg that is a link stays one, and its file is written.
TEST_F(PrefixRegistry, WritesGoToTheFileALinkLeadsToAndClearLeftovers) {
  const std::string shared = prefix_ + "/shared";
  ASSERT_EQ(0, mkdir(shared.c_str(), 0755));
  ASSERT_EQ(0, symlink("shared/machine.reg", (prefix_ + "/system.reg").c_str()));
  std::ofstream(shared + "/.machine.reg.Ab3dE9") << "left by a killed writer";
  std::ofstream(shared + "/.machine.reg.keep") << "not one of ours";
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "C:\\Game"));
  EXPECT_TRUE(fs::is_symlink(prefix_ + "/system.reg"));
  EXPECT_NE(std::string::npos, File().find("\"Path\"=\"C:\\\\Game\"")) << File();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(shared)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{".machine.reg.keep", "machine.reg"}),
            names);
}

// A write costs a record in the journal beside system.reg, flushed; the
// process writes the journal's changes into system.reg when it ends (or
// starts a program) and removes the journal.
TEST_F(PrefixRegistry, ChangesAreKeptInTheJournalUntilWrittenIntoSystemReg) {
  SetFile("WINE REGISTRY Version 2\n\n[Software\\\\Game] 1\n");
  const std::string before = Read(prefix_ + "/system.reg");
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "C:\\Game"));
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game\\Sub", "Level", "7"));
  EXPECT_EQ(before, Read(prefix_ + "/system.reg"));
  EXPECT_TRUE(fs::exists(Journal()));
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess, registry_.OpenKey("Software\\Game", kKeyRead, &key));
  char data[16] = {};
  uint32_t size = sizeof data;
  EXPECT_EQ(kErrorSuccess, registry_.QueryValue(key, "Path", nullptr,
                                                reinterpret_cast<uint8_t*>(data),
                                                &size));
  EXPECT_STREQ("C:\\Game", data);
  registry_.CloseKey(key);
  const std::string file = File();
  EXPECT_FALSE(fs::exists(Journal()));
  EXPECT_NE(std::string::npos, file.find("\"Path\"=\"C:\\\\Game\"")) << file;
  EXPECT_NE(std::string::npos, file.find("[Software\\\\Game\\\\Sub]")) << file;
}

// A writer stopped before it wrote its changes into system.reg (killed, or
// ended without its exit handlers) leaves its journal, maybe with a record
// cut short; the next process that reads the store writes the whole
// records into system.reg and removes the journal.
TEST_F(PrefixRegistry, JournalOfAStoppedWriterIsWrittenByTheNextReader) {
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    const bool written =
        SetText("Software\\Game", "Path", "C:\\Game") == kErrorSuccess &&
        SetText("Software\\Game", "Level", "7") == kErrorSuccess;
    _exit(written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_FALSE(fs::exists(prefix_ + "/system.reg"));
  // The start of a record that the writer did not finish.
  std::ofstream(Journal(), std::ios::binary | std::ios::app)
      << std::string("\x40\0\0\0\x12\x34", 6);
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess, registry_.OpenKey("Software\\Game", kKeyRead, &key));
  registry_.CloseKey(key);
  EXPECT_FALSE(fs::exists(Journal()));
  const std::string file = Read(prefix_ + "/system.reg");
  EXPECT_NE(std::string::npos, file.find("\"Path\"=\"C:\\\\Game\"")) << file;
  EXPECT_NE(std::string::npos, file.find("\"Level\"=\"7\"")) << file;
}

// A journal still there after its changes were written into system.reg (a
// crash between the two steps) changes nothing when written again.
TEST_F(PrefixRegistry, JournalWrittenTwiceGivesTheSameFile) {
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "C:\\Game"));
  ASSERT_EQ(kErrorSuccess, SetText("Software\\Game", "Path", "D:\\Game"));
  const std::string journal = Read(Journal());
  const std::string once = File();
  std::ofstream(Journal(), std::ios::binary) << journal;
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess, registry_.OpenKey("Software\\Game", kKeyRead, &key));
  registry_.CloseKey(key);
  EXPECT_FALSE(fs::exists(Journal()));
  EXPECT_EQ(once, Read(prefix_ + "/system.reg"));
}

}  // namespace
}  // namespace platform
