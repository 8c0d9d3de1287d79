#include "platform/posix/console/terminal_text.h"
#include "platform/posix/entry/standard_streams.h"
#include "platform/posix/process/command_line.h"
#include "platform/program_entry.h"

int main(int argc, char** argv) {
  platform::PrepareStandardStreams();
  platform::ShowStandardOutputsOnTerminal();
  platform::RecordArguments(argc, argv);
  return ConsoleProgramMain();
}
