#include "deltaeng/apply/engine_test_callback.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace deltaeng {
namespace {

CallbackScript* script = nullptr;
std::string answer;

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

}  // namespace

std::string CallbackScript::all() const {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

void UseScript(CallbackScript* s) { script = s; }

const char* ENGINE_CALL TestCallback(uint32_t message, void* data) {
  CallbackScript& s = *script;
  const int call = static_cast<int>(s.messages.size());
  if (call == s.throw_at_call) {
    s.throw_at_call = -1;
    throw std::bad_alloc();
  }
  s.messages.push_back(message);
  std::string shown;
  answer.clear();
  switch (message) {
    case 1: case 2: case 3: case 4: case 9: case 10: case 11: case 12:
      shown = static_cast<const char*>(data);
      if (message == 12 && shown.empty()) answer = "ANSI";
      break;
    case 13:
      if (!s.patch_files.empty()) {
        answer = s.patch_files.front();
        s.patch_files.erase(s.patch_files.begin());
      }
      break;
    case 19: {
      const auto* record = static_cast<const LocationRecord*>(data);
      shown = std::string(record->name) + " at " + record->location;
      answer = s.confirm;
      break;
    }
    case 20:
      shown = static_cast<const char*>(data);
      answer = s.folder;
      break;
    case 23:
      *static_cast<int32_t*>(data) =
          s.input_is_pipe ? -1 : static_cast<int32_t>(s.input.size());
      break;
    case 24: {
      const auto* request = static_cast<const ReadRequest*>(data);
      uint8_t* out = static_cast<uint8_t*>(request->destination);
      std::memset(out, 0, request->count);
      const size_t from = static_cast<size_t>(request->offset);
      if (from < s.input.size())
        std::copy(s.input.begin() + from,
                  s.input.begin() + std::min(s.input.size(), from + request->count), out);
      break;
    }
    case 27: {
      const auto* line = static_cast<const FileLineRecord*>(data);
      shown = Narrow(line->source) + " -> " +
              (line->target != nullptr ? Narrow(line->target) : "NULL") + " (" +
              (line->flag_s ? 'S' : 's') + (line->flag_r ? 'R' : 'r') +
              (line->flag_b ? 'B' : 'b') + ")";
      break;
    }
    default:
      break;
  }
  while (!shown.empty() && shown.back() == '\n') shown.pop_back();
  s.lines.push_back(std::to_string(message) + ": " + shown);
  return call == s.null_at_call ? nullptr : answer.c_str();
}

}  // namespace deltaeng
