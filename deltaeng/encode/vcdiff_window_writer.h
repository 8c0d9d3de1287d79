// Encodes the instructions of one VCDIFF window with the default code
// table: picks the cheapest address mode for every copy, merges an
// instruction with the next one where the table has a code for the pair,
// and lays out the window with its three sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "deltaeng/methods/vcdiff/vcdiff_format.h"

namespace deltaeng {
namespace vcdiff {

class WindowWriter {
 public:
  // Starts a window whose source segment has |segment_size| bytes from
  // |segment_offset| of the source (none when |segment_size| is 0).
  void Begin(uint64_t segment_offset, uint64_t segment_size);
  void Add(const uint8_t* bytes, size_t size);
  // Copies |size| bytes from |address| of the window's address space (the
  // source segment, then the target window) to the end of the target.
  void Copy(uint64_t address, size_t size);
  // Appends the finished window to |out|.
  void Finish(std::string& out);

 private:
  void Emit(InstructionType type, size_t size, int mode);
  int ChooseMode(uint64_t address, std::string& encoded);

  uint64_t segment_offset_ = 0;
  uint64_t segment_size_ = 0;
  uint64_t target_size_ = 0;
  std::string data_, instructions_, addresses_;
  AddressCache cache_;
  // The last instruction, when its code is the last byte of the
  // instructions and could still become the first half of a pair.
  bool pending_ = false;
  Instruction pending_instruction_;
};

}  // namespace vcdiff
}  // namespace deltaeng
