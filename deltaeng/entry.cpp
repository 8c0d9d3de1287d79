// The library's one export: the entry that patchcon imports by ordinal 1.
#include <new>

#include "deltaeng/apply/dialogue.h"
#include "deltaeng/apply/engine.h"
#include "deltaeng/apply/engine_result.h"

namespace {

// The end of a run that an exception stopped where nothing caught it.
int32_t Stopped(EngineCallbackFunction callback, const char* text) {
  try {
    deltaeng::Dialogue(callback).Show(deltaeng::kError, text);
  } catch (...) {  // no memory even for the text: the result tells it
  }
  return deltaeng::kResultFileFailed;
}

}  // namespace

// No exception may cross into the program that loaded the library.
extern "C" int32_t ENGINE_CALL EngineEntry(const char* command_tail,
                                           EngineCallbackFunction callback,
                                           int32_t interface_version) {
  if (callback == nullptr || interface_version != kEngineInterfaceVersion)
    return deltaeng::kResultBadCommand;
  try {
    return deltaeng::RunEngine(command_tail != nullptr ? command_tail : "", callback);
  } catch (const std::bad_alloc&) {
    return Stopped(callback, "Error: there is not enough memory to run the patch engine.\n");
  } catch (...) {
    return Stopped(callback, "Error: the patch engine stopped on an internal fault.\n");
  }
}
