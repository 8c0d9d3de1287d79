#include "platform/posix/command_line.h"
#include "platform/program_entry.h"

int main(int argc, char** argv) {
  platform::RecordArguments(argc, argv);
  return GuiProgramMain(
      platform::CommandLineTail(platform::RecordedCommandLine()));
}
