// A console program for the process tests: writes the arguments it received,
// each followed by a NUL byte, to the file named by PROCESS_CHILD_OUTPUT (a
// path of the seam) and ends with the exit code in PROCESS_CHILD_EXIT.
#include <string>

#include "platform/conformance/process_child_output.h"

int main(int argc, char** argv) {
  std::string record;
  for (int i = 0; i < argc; ++i) {
    record += argv[i];
    record += '\0';
  }
  return platform::WriteChildOutput(record);
}
