#include "platform/posix/entry/standard_streams.h"
#include "platform/posix/process/command_line.h"
#include "platform/posix/text/ansi_names.h"
#include "platform/program_entry.h"

// The program gets its command-line text in the ANSI code page.
int main(int argc, char** argv) {
  platform::PrepareStandardStreams();
  platform::RecordArguments(argc, argv);
  return GuiProgramMain(platform::AnsiNameOf(
      platform::CommandLineTail(platform::RecordedCommandLine())));
}
