// patchcon: hands its command tail to the patch engine with the console
// dialogue as the engine's callback, and ends with the engine's result, or
// with -3 when the user stopped the patch.
#include <cstdio>
#include <string>

#include "patchcon/command_tail.h"
#include "patchcon/ctrl_event_handler.h"
#include "patchcon/engine.h"
#include "patchcon/engine_callback.h"
#include "patchcon/program_state.h"
#include "patchcon/usage.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/program_entry.h"

namespace {

constexpr int kUserAbortExitCode = -3;
constexpr int kCommandLineFailedExitCode = 1;

}  // namespace

int ConsoleProgramMain() {
  using namespace patchcon;
  platform::Console& console = platform::Consoles();
  console.SetConsoleOutputCP(platform::GetACP());
  std::string commandLineBuffer;
  if (!AnsiCommandLine(console.GetCommandLineW(), &commandLineBuffer)) {
    std::fputs("patchcon: the command line cannot be converted to the ANSI "
               "code page\n",
               stderr);
    return kCommandLineFailedExitCode;
  }
  const char* tail = CommandTail(commandLineBuffer);
  if (AsksForHelp(tail)) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  abortRequested = false;
  console.SetConsoleCtrlHandler(CtrlEventHandler, true);
  outputRedirected = !console.IsCharacterDevice(1);
  const int32_t result =
      EngineEntry(tail, EngineCallback, kEngineInterfaceVersion);
  return abortRequested ? kUserAbortExitCode : result;
}
