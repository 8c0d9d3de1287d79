// What each argument of a command is for, in the words of the command's
// description: the names by which a report tells a missing one.
#pragma once

#include <cstddef>
#include <string>

namespace updatecheck {

// The meaning of argument |k| (0 first) of the command |name| (lower
// case), such as "the value name" for the second argument of [writereg];
// empty for a command or an argument that has none.
std::string ArgumentMeaning(const std::string& name, size_t k);

}  // namespace updatecheck
