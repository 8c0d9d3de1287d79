#include "deltaeng/apply/build_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deltaeng/apply/engine_test_callback.h"

namespace deltaeng {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A writer that keeps the count of what it got and can fail.
class CountingWriter : public Writer {
 public:
  bool Write(const void*, size_t size) override {
    received += size;
    return !fail;
  }
  uint64_t received = 0;
  bool fail = false;
};

class ProgressWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScript(&script_); }
  void TearDown() override { UseScript(nullptr); }

  // Writes |pieces| pieces of |piece| bytes, the clock moving |step| on
  // before each; true when every write succeeded.
  bool WritePieces(uint64_t size, int pieces, size_t piece, milliseconds step) {
    ProgressWriter writer(out_, size, dialogue_, [this] { return now_; });
    const std::vector<uint8_t> bytes(piece);
    for (int i = 0; i < pieces; ++i) {
      now_ += step;
      if (!writer.Write(bytes.data(), bytes.size())) return false;
    }
    return true;
  }

  CallbackScript script_;
  Dialogue dialogue_{TestCallback};
  CountingWriter out_;
  Clock::time_point now_;
};

TEST_F(ProgressWriterTest, AFileThatBuildsQuicklyShowsNothing) {
  EXPECT_TRUE(WritePieces(1000, 10, 100, milliseconds(99)));
  EXPECT_EQ(out_.received, 1000u);
  EXPECT_EQ(script_.all(), "");
}

TEST_F(ProgressWriterTest, ALongBuildShowsEachGrowthOfAWholePercentInPlace) {
  // A tenth every 300 ms: the first after a second, at 40%.
  EXPECT_TRUE(WritePieces(1000, 10, 100, milliseconds(300)));
  EXPECT_EQ(script_.all(),
            "2:   40%\r\n2:   50%\r\n2:   60%\r\n2:   70%\r\n2:   80%\r\n2:   90%\r\n2:  100%\r\n");
}

TEST_F(ProgressWriterTest, PiecesWithinOnePercentShowItOnce) {
  // 1,000 pieces of a thousandth each, 10 ms apart.
  EXPECT_TRUE(WritePieces(1000000, 1000, 1000, milliseconds(10)));
  ASSERT_EQ(script_.lines.size(), 100u - 9u);
  EXPECT_EQ(script_.lines.front(), "2:   10%\r");
  EXPECT_EQ(script_.lines.back(), "2:  100%\r");
}

TEST_F(ProgressWriterTest, TheUsersEndAtAPassingLineFailsTheWrite) {
  script_.null_at_call = 1;
  EXPECT_FALSE(WritePieces(1000, 10, 100, milliseconds(600)));
  EXPECT_EQ(script_.lines.size(), 2u);
  EXPECT_TRUE(dialogue_.aborted());
}

TEST_F(ProgressWriterTest, AFailedWriteFailsAndShowsNothing) {
  out_.fail = true;
  EXPECT_FALSE(WritePieces(1000, 10, 100, milliseconds(2000)));
  EXPECT_EQ(script_.all(), "");
}

}  // namespace
}  // namespace deltaeng
