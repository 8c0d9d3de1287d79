// The stand-in's system.reg against real Wine: values written by Wine's reg
// command read through the stand-in, and the other way round. Every step
// that touches the file runs while no Wine server holds the prefix, since a
// running server keeps the registry in memory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/registry/pending_registry.h"
#include "platform/posix/registry/wine_server.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string FindWineProgram(const std::string& name) {
  if (access(("/usr/lib/wine/" + name).c_str(), X_OK) == 0) {
    return "/usr/lib/wine/" + name;
  }
  const char* path = getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + name).c_str(), X_OK) == 0) {
      return folder + "/" + name;
    }
  }
  return "";
}

// Runs |arguments| with standard input from /dev/null; the output goes to
// |output| or, without one, to /dev/null with the errors. The exit code.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr) {
  int pipe_fds[2] = {-1, -1};
  if (output != nullptr && pipe(pipe_fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(output != nullptr ? pipe_fds[1] : null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (output != nullptr) {
    close(pipe_fds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
      output->append(buffer, static_cast<size_t>(got));
    }
    close(pipe_fds[0]);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class WineInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wine64_ = FindWineProgram("wine64");
    wineserver_ = FindWineProgram("wineserver");
    if (wine64_.empty() || wineserver_.empty()) return;
    std::string pattern = (fs::temp_directory_path() / "wine-prefix-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    prefix_ = pattern;
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    // Wine takes command-line arguments in the locale's character set.
    setenv("LC_ALL", "C.UTF-8", 1);
    StartWine();  // makes the prefix
    StopWine();
  }

  static void TearDownTestSuite() {
    if (prefix_.empty()) return;
    // A Wine process still starting when its server ended may start a new
    // one that writes into the prefix again: stop and remove until gone.
    for (int attempt = 0; attempt < 50 && fs::exists(prefix_); ++attempt) {
      StopWine();
      std::error_code ignored;
      fs::remove_all(prefix_, ignored);
      if (fs::exists(prefix_)) usleep(200000);
    }
    unsetenv("WINEPREFIX");
  }

  void SetUp() override {
    if (wine64_.empty() || wineserver_.empty()) {
      GTEST_SKIP() << "wine64 is not installed: the stand-in's registry is "
                      "not checked against real Wine";
    }
    ASSERT_TRUE(fs::exists(prefix_ + "/system.reg"));
  }

  // A server that stays, warmed up with streams of its own, so that no
  // Wine process holds a pipe of this test; first the stand-in's pending
  // changes are written into system.reg, as the stand-in does before it
  // starts a program itself.
  static void StartWine() {
    WritePendingRegistryChanges();
    RunProgram({wineserver_, "-p60"});
    RunProgram({wine64_, "wineboot"});
  }

  // Ends the server, which writes the registry back to system.reg before it
  // exits, and waits for its end. Without a server nothing is run: the
  // wineserver command would start one.
  static void StopWine() {
    if (!WineServerRunning(prefix_)) return;
    RunProgram({wineserver_, "-k"});
    for (int wait = 0; wait < 600 && WineServerRunning(prefix_); ++wait) {
      usleep(100000);
    }
  }

  static int Reg(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> command = {wine64_, "reg"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, output);
  }

  static std::string wine64_;
  static std::string wineserver_;
  static std::string prefix_;
  Registry& registry_ = BackendRegistry();
};

std::string WineInterop::wine64_;
std::string WineInterop::wineserver_;
std::string WineInterop::prefix_;

TEST_F(WineInterop, ValuesWrittenByWineReadThroughTheStandIn) {
  StartWine();
  const std::string key = "HKLM\\Software\\Interop\\From Wine";
  ASSERT_EQ(0, Reg({"add", key, "/v", "Text", "/t", "REG_SZ", "/d",
                    "Caf\u00e9 \u20ac", "/f"}));
  ASSERT_EQ(0, Reg({"add", key, "/v", "Number", "/t", "REG_DWORD", "/d", "300", "/f"}));
  ASSERT_EQ(0, Reg({"add", key, "/ve", "/t", "REG_SZ", "/d", "wine default", "/f"}));
  StopWine();

  RegistryKey opened = 0;
  ASSERT_EQ(kErrorSuccess,
            registry_.OpenKey("SOFTWARE\\interop\\from wine", kKeyRead, &opened));
  const struct {
    const char* name;
    uint32_t type;
    std::string data;
  } expected[] = {
      {"Text", kRegSz, std::string("Caf\xE9 \x80", 7)},
      {"Number", kRegDword, std::string("\x2c\x01\0\0", 4)},
      {"", kRegSz, std::string("wine default", 13)},
  };
  for (const auto& value : expected) {
    SCOPED_TRACE(value.name);
    uint8_t buffer[64];
    uint32_t type = 0;
    uint32_t size = sizeof buffer;
    ASSERT_EQ(kErrorSuccess,
              registry_.QueryValue(opened, value.name, &type, buffer, &size));
    EXPECT_EQ(value.type, type);
    EXPECT_EQ(value.data, std::string(reinterpret_cast<char*>(buffer), size));
  }
  registry_.CloseKey(opened);
}

TEST_F(WineInterop, ValuesWrittenByTheStandInReadByWine) {
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess,
            registry_.CreateKey("Software\\Interop\\From Stand-in", kKeyWrite, &key));
  const std::string text("Caf\xE9 \x80", 7);
  const std::string fallback("stand-in default", 17);
  const uint8_t number[] = {0x2c, 0x01, 0, 0};
  ASSERT_EQ(kErrorSuccess, registry_.SetValue(key, "Text", kRegSz,
                                              reinterpret_cast<const uint8_t*>(text.data()), 7));
  ASSERT_EQ(kErrorSuccess, registry_.SetValue(key, "Number", kRegDword, number, 4));
  ASSERT_EQ(kErrorSuccess, registry_.SetValue(key, "", kRegSz,
                                              reinterpret_cast<const uint8_t*>(fallback.data()), 17));
  registry_.CloseKey(key);

  StartWine();
  const std::string wine_key = "HKLM\\Software\\Interop\\From Stand-in";
  std::string listing;
  ASSERT_EQ(0, Reg({"query", wine_key}, &listing));
  // reg writes to a pipe in the OEM code page (437), where e-acute is 0x82.
  for (const char* line : {"(Default)    REG_SZ    stand-in default\r\n",
                           "Number    REG_DWORD    0x12c\r\n",
                           "Text    REG_SZ    Caf\x82 "}) {
    EXPECT_NE(std::string::npos, listing.find(line)) << line << "\n" << listing;
  }
  // An export keeps the exact text, in UTF-16.
  ASSERT_EQ(0, Reg({"export", wine_key, "C:\\interop.reg", "/y"}));
  StopWine();
  const std::string exported = ReadFile(prefix_ + "/drive_c/interop.reg");
  const std::u16string wanted = u"\"Text\"=\"Caf\u00e9 \u20ac\"";
  const std::string wanted_bytes(reinterpret_cast<const char*>(wanted.data()),
                                 wanted.size() * 2);
  EXPECT_NE(std::string::npos, exported.find(wanted_bytes));
}

TEST_F(WineInterop, StandInRefusesWritesWhileWineRuns) {
  RegistryKey key = 0;
  ASSERT_EQ(kErrorSuccess,
            registry_.CreateKey("Software\\Interop\\Refused", kKeyWrite, &key));
  const uint8_t data[] = {'x', 0};
  StartWine();
  EXPECT_EQ(kErrorSharingViolation, registry_.SetValue(key, "Name", kRegSz, data, 2));
  StopWine();
  EXPECT_EQ(kErrorSuccess, registry_.SetValue(key, "Name", kRegSz, data, 2));
  registry_.CloseKey(key);
}

}  // namespace
}  // namespace platform
