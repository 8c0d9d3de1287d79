// The engine's side of the callback: every message it sends, with the data
// each one carries. Once the callback answers null (the user ended the
// patch) every further call returns false at once, without calling it.
#pragma once

#include <cstdint>
#include <string>

#include "patchcon/engine.h"

namespace deltaeng {

// What the engine's texts are, by message number.
enum TextMessage : uint32_t {
  kBanner = 1,
  kProgress = 2,
  kWarning = 3,
  kError = 4,
  kInformation = 9,
  kDetail = 10,
  kSummary = 11,
};

class Dialogue {
 public:
  explicit Dialogue(EngineCallbackFunction callback) : callback_(callback) {}

  bool aborted() const { return aborted_; }

  // Each returns false when the user ended the patch.
  bool Show(TextMessage message, const std::string& text);
  // Message 12 with the empty text: the character set of the answers.
  bool AskCharacterSet(std::string* answer);
  bool AskPatchFile(std::string* answer);
  bool ConfirmLocation(const std::string& name, const std::string& location,
                       std::string* answer);
  bool AskFolder(const std::string& name, std::string* answer);
  bool InputSize(int32_t* size);
  bool InputRead(int32_t offset, uint32_t count, void* destination);
  // |target| null: the file goes away.
  bool FileLine(const std::string& source, const std::string* target,
                bool replaced, bool same, bool at_restart);
  bool RebootNotice();

 private:
  bool Call(uint32_t message, void* data, std::string* answer = nullptr);

  EngineCallbackFunction callback_;
  bool aborted_ = false;
};

}  // namespace deltaeng
