// The library's one export: the entry that patchcon imports by ordinal 1.
#include "deltaeng/apply/engine.h"
#include "deltaeng/apply/engine_result.h"

extern "C" int32_t ENGINE_CALL EngineEntry(const char* command_tail,
                                           EngineCallbackFunction callback,
                                           int32_t interface_version) {
  if (callback == nullptr || interface_version != kEngineInterfaceVersion)
    return deltaeng::kResultBadCommand;
  return deltaeng::RunEngine(command_tail != nullptr ? command_tail : "", callback);
}
