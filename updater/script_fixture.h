// A clean start for the script driver's tests: fake platform installed,
// no variables, language 1, and message n of column 0 reading "M<n>"
// (message 5 "M5 %s"), so every box names the messages it shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/messages/message_text.h"
#include "testing/fake_platform.h"
#include "updater/run_script.h"
#include "updater/script_variables.h"

namespace updater {

// The boxes that |platform| has shown so far, each as "caption|text|style".
inline std::vector<std::string> ShownBoxes(const fakes::FakePlatform& platform) {
  std::vector<std::string> shown;
  for (const auto& box : platform.dialog.Boxes())
    shown.push_back(box.caption + "|" + box.text + "|" +
                    std::to_string(box.style));
  return shown;
}

class ScriptFixture : public ::testing::Test {
 protected:
  ScriptFixture() {
    ScriptVariables.Clear();
    strings::ResetMessages();
    for (int n = 1; n <= 10; ++n) {
      strings::messageTable.SetText(n, 0,
                                    n == 5 ? "M5 %s" : "M" + std::to_string(n));
    }
  }
  ~ScriptFixture() override {
    ScriptVariables.Clear();
    strings::ResetMessages();
  }

  // The boxes shown so far, each as "caption|text|style".
  std::vector<std::string> Boxes() const { return ShownBoxes(fake); }

  std::string Variable(const std::string& name) const {
    const std::string* value = ScriptVariables.Find(name);
    return value == nullptr ? "<absent>" : *value;
  }

  fakes::FakePlatform fake;
};

}  // namespace updater
