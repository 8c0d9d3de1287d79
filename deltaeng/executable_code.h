// Where the x86 code of a program file lies, read from its headers: the
// sections of a PE file (.exe, .dll) for i386 or x86-64 that hold code or
// may be executed, and the sections of an ELF file for i386 or x86-64 that
// are executed. What the builder gives the x86 branch transform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "deltaeng/x86_branches.h"

namespace deltaeng {

// The code ranges of |file|, sorted, with those that touch joined and cut
// at the file's end; none for any other kind of file, a program for
// another processor, headers that do not hold together, or more than
// kMaxCodeRanges ranges.
CodeRanges FindX86Code(const uint8_t* file, size_t size);

}  // namespace deltaeng
