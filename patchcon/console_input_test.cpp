/*
 * Runs ReadLine and ReadKey against a scripted console in place of a real one. The fixture
 * installs the script through SetConsoles before each test and puts the former console back
 * afterwards. A test fills the input text or the queue of key records, calls the readers, and then
 * checks their results along with what the script saw: the mode at each record read, the mode left
 * behind and the handles still open.
 */
#include "patchcon/console_input.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console.h"

namespace patchcon {
namespace {

using platform::InputRecord;

// A console whose standard input and keyboard are scripted by the test.
class ScriptedConsole : public platform::Console {
 public:
  std::string input;
  size_t input_read = 0;
  bool has_console = true;
  std::deque<InputRecord> records;  // read failures once empty
  // A start value other than 0, so that a mode left at 0 can be told from one that was restored.
  uint32_t mode = 7;
  // Gets one entry per ReadConsoleInput call, failed calls included, so its size is also the
  // number of reads.
  std::vector<uint32_t> modes_while_reading;
  // Rises with each successful open and falls with each close; 0 after a call means that opens and
  // closes balance.
  int open_handles = 0;

  bool SetConsoleOutputCP(uint32_t) override { return true; }
  std::u16string GetCommandLineW() override { return u""; }
  bool SetConsoleCtrlHandler(platform::CtrlHandler, bool) override {
    return true;
  }
  platform::Handle OpenConsoleInput() override {
    if (!has_console) return platform::kInvalidHandle;
    ++open_handles;
    return 5;
  }
  platform::Handle OpenConsoleOutput() override { return OpenConsoleInput(); }
  bool GetConsoleMode(platform::Handle, uint32_t* value) override {
    *value = mode;
    return true;
  }
  bool SetConsoleMode(platform::Handle, uint32_t value) override {
    mode = value;
    return true;
  }
  bool ReadConsoleInput(platform::Handle, InputRecord* record) override {
    modes_while_reading.push_back(mode);
    if (records.empty()) return false;
    *record = records.front();
    records.pop_front();
    return true;
  }
  bool WriteConsole(platform::Handle, const char*, uint32_t,
                    uint32_t*) override {
    return true;
  }
  bool CloseConsole(platform::Handle) override {
    --open_handles;
    return true;
  }
  bool IsCharacterDevice(int) override { return false; }
  void SetBinaryMode(int) override {}
  int ReadStandardInputChar() override {
    if (input_read >= input.size()) return EOF;
    // Without the cast a byte such as 0xFF could become -1 where char is signed, and would be
    // taken for EOF.
    return static_cast<unsigned char>(input[input_read++]);
  }
};

InputRecord Key(char ascii, uint16_t virtual_key = 0, uint16_t scan = 0,
                uint32_t state = 0, bool down = true) {
  InputRecord record;
  record.event_type = platform::kKeyEvent;
  record.key_down = down;
  record.ascii_char = ascii;
  record.virtual_key_code = virtual_key;
  record.virtual_scan_code = scan;
  record.control_key_state = state;
  return record;
}

class ConsoleInputTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = platform::SetConsoles(&console_); }
  // console_ is destroyed with the fixture, so it must not stay installed after the test.
  void TearDown() override { platform::SetConsoles(previous_); }

  ScriptedConsole console_;
  platform::Console* previous_ = nullptr;
};

TEST_F(ConsoleInputTest, ReadsLinesUntilTheEndOfInput) {
  // Two line feeds make three lines here: "first", an empty one, and "last", which the end of
  // input closes.
  console_.input = "first\n\nlast";
  char buffer[16] = "untouched";
  ASSERT_EQ(LineRead::kLine, ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ("first", buffer);
  ASSERT_EQ(LineRead::kLine, ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ("", buffer);
  ASSERT_EQ(LineRead::kLine, ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ("last", buffer);
  // A fresh text shows that the end of input does not even write a terminator into the buffer.
  std::strcpy(buffer, "kept");
  EXPECT_EQ(LineRead::kEndOfInput, ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ("kept", buffer);
}

TEST_F(ConsoleInputTest, ALineThatDoesNotFitIsDroppedWhole) {
  char buffer[8] = "kept";
  // The third line proves that the rest of the long one was consumed: otherwise the next read
  // would begin inside "12345678".
  console_.input = "1234567\n12345678\nnext\n";
  ASSERT_EQ(LineRead::kLine, ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ("1234567", buffer);  // 7 characters and the terminator fit
  std::strcpy(buffer, "kept");
  EXPECT_EQ(LineRead::kTooLong, ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ("kept", buffer);
  ASSERT_EQ(LineRead::kLine, ReadLine(buffer, sizeof buffer));
  EXPECT_STREQ("next", buffer);
}

TEST_F(ConsoleInputTest, AKeyReadWithoutAConsoleGivesMinusOne) {
  console_.has_console = false;
  EXPECT_EQ(-1, ReadKey());
}

TEST_F(ConsoleInputTest, AKeyIsReadInModeZeroAndTheModeIsRestored) {
  InputRecord focus;
  focus.event_type = 0x10;  // not a key event
  // Only the last of these four records may answer: the focus event, the release and Shift, which
  // has no character, are passed over.
  console_.records = {focus, Key('a', 'A', 0, 0, false),       // a release
                      Key(0, 0x10, 0x2A),                      // Shift
                      Key('x', 'X')};
  EXPECT_EQ('x', ReadKey());
  EXPECT_EQ(std::vector<uint32_t>(4, 0u), console_.modes_while_reading);
  EXPECT_EQ(7u, console_.mode);
  EXPECT_EQ(0, console_.open_handles);
}

TEST_F(ConsoleInputTest, AFunctionOrCursorKeyGivesAPrefixThenItsCode) {
  console_.records = {Key(0, 0x70, 0x3B),                          // F1
                      Key(0, 0x26, 0x48, platform::kEnhancedKey)};  // Up
  EXPECT_EQ(0, ReadKey());
  EXPECT_EQ(0x3B, ReadKey());  // at once, without a read
  EXPECT_EQ(0xE0, ReadKey());
  EXPECT_EQ(0x48, ReadKey());
  // Four results came from two records, so each second code was kept from the read before it.
  EXPECT_EQ(2u, console_.modes_while_reading.size());
}

TEST_F(ConsoleInputTest, AFailedReadEndsTheKeyReadWithMinusOne) {
  // The queue is empty, so the very first read fails; the mode and the handle must still be put
  // back.
  EXPECT_EQ(-1, ReadKey());
  EXPECT_EQ(7u, console_.mode);
  EXPECT_EQ(0, console_.open_handles);
}

}  // namespace
}  // namespace patchcon
