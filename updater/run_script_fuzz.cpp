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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  updater::ScriptVariables.Clear();
  strings::ResetMessages();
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
  return 0;
}
