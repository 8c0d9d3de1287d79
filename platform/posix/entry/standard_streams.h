// The standard streams of a program of the stand-in, made to behave as
// Windows programs find theirs, before the program's entry runs.
#pragma once

namespace platform {

// - A closed standard descriptor (0, 1 or 2) is opened on /dev/null, so
//   that no descriptor that the program opens later takes its place: an
//   internal pipe or file would otherwise be read as standard input or
//   written as standard output. Standard input so reads as empty.
// - SIGPIPE is ignored: a write to a pipe whose reader has gone fails (as
//   WriteFile does on Windows) instead of ending the program. Programs
//   started later get the default action back (process.cpp).
void PrepareStandardStreams();

}  // namespace platform
