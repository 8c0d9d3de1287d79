#include "platform/posix/wine_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/posix/fake_wine_server.h"

namespace platform {
namespace {

class WineServer : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "prefix-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    prefix_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(prefix_); }

  std::string prefix_;
};

TEST_P(WineServer, RunningWhileItHoldsItsLock) {
  EXPECT_FALSE(WineServerRunning(prefix_));
  FakeWineServer server(prefix_, GetParam());
  EXPECT_TRUE(WineServerRunning(prefix_));
  server.Stop();
  EXPECT_FALSE(WineServerRunning(prefix_));
  EXPECT_FALSE(WineServerRunning(prefix_ + "/missing"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, WineServer,
                         ::testing::Values("", "wine-regtest"),
                         [](const auto& info) {
                           return info.param.empty() ? "Upstream" : "Debian";
                         });

}  // namespace
}  // namespace platform
