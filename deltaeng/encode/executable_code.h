// Where the x86 code of a program file lies, read from its headers: the
// sections of a PE file (.exe, .dll) for i386 or x86-64 that hold code or
// may be executed, and the sections of an ELF file for i386 or x86-64 that
// are executed. What the builder gives the x86 branch transform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deltaeng/transforms/x86/x86_branches.h"

namespace deltaeng {

// A section of a program that has bytes in its file: [offset, offset +
// size) of the file, loaded at |address|.
struct X86Section {
  uint64_t offset = 0, size = 0, address = 0;
  bool code = false;  // holds code or may be executed
};

struct X86Layout {
  bool wide = false;  // x86-64
  std::vector<X86Section> sections;  // by offset, cut at the file's end
};

// The sections of |file| when it is a PE or ELF program for i386 or
// x86-64 whose headers hold together; false for anything else.
bool FindX86Layout(const uint8_t* file, size_t size, X86Layout* layout);

// The code ranges of |file|, sorted, with those that touch joined and cut
// at the file's end; none for any other kind of file, a program for
// another processor, headers that do not hold together, or more than
// kMaxCodeRanges ranges.
CodeRanges FindX86Code(const uint8_t* file, size_t size);

}  // namespace deltaeng
