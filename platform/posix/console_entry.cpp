/*
 * Prepares streams, then terminal output, then arguments, before ConsoleProgramMain runs; its
 * result becomes the exit status.
 */
#include "platform/posix/command_line.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/terminal_text.h"
#include "platform/program_entry.h"

int main(int argc, char** argv) {
  platform::PrepareStandardStreams();
  platform::ShowStandardOutputsOnTerminal();
  platform::RecordArguments(argc, argv);
  return ConsoleProgramMain();
}
