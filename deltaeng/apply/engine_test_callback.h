// A callback for the engine's tests: records every message as the console
// front end would show it, answers prompts from a script, serves standard
// input from memory, and can answer null at a chosen call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patchcon/engine.h"

namespace deltaeng {

struct CallbackScript {
  // Answers to the prompts.
  std::vector<std::string> patch_files;  // message 13, one per call
  std::string confirm = "Y";             // message 19
  std::string folder;                    // message 20
  std::vector<uint8_t> input;            // standard input (23, 24)
  bool input_is_pipe = false;            // 23 answers -1
  int null_at_call = -1;                 // 0-based call number answered null
  int throw_at_call = -1;                // 0-based call number that throws
                                         // std::bad_alloc, once, unrecorded

  // What happened.
  std::vector<uint32_t> messages;
  std::vector<std::string> lines;  // "<number>: <what was shown>"
  std::string all() const;         // lines, joined
};

// Installs |script| for TestCallback (null: none).
void UseScript(CallbackScript* script);
const char* ENGINE_CALL TestCallback(uint32_t message, void* data);

}  // namespace deltaeng
