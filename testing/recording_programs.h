// A process starter that records what it was asked to run and starts
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/last_error.h"
#include "platform/process.h"

namespace fakes {

class RecordingPrograms : public platform::Processes {
 public:
  struct Run {
    std::string program;
    std::string command_line;
  };

  // Called for every run before it is reported started (e.g. to change
  // files as the program would); by default nothing happens.
  std::function<void(const Run&)> on_run;
  // When false, every start fails with file not found.
  bool starts = true;
  // The exit code of every program that starts.
  uint32_t ends_with = 0;

  const std::vector<Run>& Runs() const { return runs_; }

  bool RunAndWait(const std::string& program, const std::string& command_line,
                  uint32_t* exit_code) override {
    runs_.push_back(Run{program, command_line});
    if (!starts) {
      platform::SetLastError(platform::kErrorFileNotFound);
      return false;
    }
    if (on_run) on_run(runs_.back());
    *exit_code = ends_with;
    return true;
  }

 private:
  std::vector<Run> runs_;
};

}  // namespace fakes
