// Runs arbitrary bytes as a script against the in-memory platform: no real
// file, registry value, box or program is touched. Every box is answered
// Yes, so that runs get past the question.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32_values.h"
#include "strings/messages/message_text.h"
#include "testing/fake_platform.h"
#include "updater/run_script.h"
#include "updater/script_variables.h"

namespace {

// The process-wide state that a run leaves. It is cleared after each input
// as well as before, so that an input frees what it allocated: libFuzzer
// runs an input again, to look for leaks, whenever it did not.
void ClearProcessState() {
  updater::ScriptVariables.Clear();
  strings::ResetMessages();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearProcessState();
  strings::messageTable.SetText(1, 0, "Update %%GAME_PATH%%");
  fakes::FakePlatform fake;
  fake.files.AddFile("C:\\Package\\script.txt",
                     std::string(reinterpret_cast<const char*>(data), size));
  fake.files.AddFile("C:\\Package\\res\\USENGLISH\\navigation.html", "nav");
  fake.files.AddFile("C:\\Game\\Qorvanel\\game.exe", "exe");
  fake.registry.SetString("SOFTWARE\\Maker\\Game", "Path", "C:\\Game");
  fake.registry.SetDword("SOFTWARE\\Maker\\Game", "Level", 7);
  for (int i = 0; i < 16; ++i) fake.dialog.Answer({platform::kIdYes});
  updater::RunScript("");
  ClearProcessState();
  return 0;
}
