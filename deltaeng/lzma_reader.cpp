/*
 * Feeds a packed stream through the LZMA decoder piece by piece, so that callers get just the
 * bytes they ask for. Start checks the properties and sizes the dictionary, Read draws input
 * through Refill and fills the caller's buffer, and Finish compares where input and output
 * stopped. The positions in both persist between calls, so Start must come first and Finish after
 * the last byte.
 */
#include "deltaeng/lzma_reader.h"

#include <algorithm>
#include <string>

#include "LzmaDec.h"
#include "deltaeng/lzma_allocator.h"

namespace deltaeng {
namespace {

constexpr size_t kInputBuffer = 64 * 1024;
constexpr unsigned kPropertiesSize = LZMA_PROPS_SIZE;
constexpr uint32_t kMinDictionary = 4096;

Status Damaged(const std::string& what) {
  return Status::Damaged("the compressed data is damaged: " + what);
}

}  // namespace

// Constructing clears the state's pointers, so the destructor can free it even when
// LzmaDec_Allocate failed.
struct LzmaReader::Decoder {
  Decoder() { LzmaDec_Construct(&state); }
  ~Decoder() { LzmaDec_Free(&state, &g_lzma_allocator); }
  CLzmaDec state;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
};

LzmaReader::LzmaReader(Reader& packed, uint64_t unpacked, uint32_t max_dictionary)
    : packed_(packed), unpacked_(unpacked), max_dictionary_(max_dictionary) {}

LzmaReader::~LzmaReader() = default;

Status LzmaReader::Start() {
  // An empty stream gets no decoder. Read and Finish do not touch the null pointer then, because
  // left() and unpacked_ are 0.
  if (unpacked_ == 0) {
    return packed_.Size() == 0 ? Status::Ok()
                               : Damaged("a stream of no bytes has data");
  }
  uint8_t properties[kPropertiesSize];
  if (packed_.Size() < kPropertiesSize) return Damaged("a stream is cut short");
  if (!packed_.ReadAt(0, properties, kPropertiesSize))
    return Status::ReadFailed("the patch file could not be read");
  consumed_ = kPropertiesSize;
  CLzmaProps props;
  if (LzmaProps_Decode(&props, properties, kPropertiesSize) != SZ_OK)
    return Damaged("a stream has unknown properties");
  if (props.dicSize > max_dictionary_)
    return Damaged("a stream needs a dictionary of " + std::to_string(props.dicSize) +
                   " bytes, more than " + std::to_string(max_dictionary_));
  // The decoder never looks further back than what it has unpacked.
  uint32_t dictionary = props.dicSize;
  // The cast loses nothing, as unpacked_ is below a 32-bit value here. A declared 1 MiB with 5000
  // bytes to unpack becomes 5000; with 100 bytes it becomes 100 and then 4096.
  if (dictionary > unpacked_) dictionary = static_cast<uint32_t>(unpacked_);
  if (dictionary < kMinDictionary) dictionary = kMinDictionary;
  // LzmaDec_Allocate takes the size from the properties, so the new one is written back over bytes
  // 1 to 4, low byte first.
  for (unsigned i = 0; i < 4; ++i) properties[1 + i] = uint8_t(dictionary >> (8 * i));
  decoder_ = std::make_unique<Decoder>();
  if (LzmaDec_Allocate(&decoder_->state, properties, kPropertiesSize, &g_lzma_allocator) != SZ_OK) {
    decoder_.reset();
    return Status::ReadFailed("there is not enough memory to unpack the patch");
  }
  LzmaDec_Init(&decoder_->state);
  input_.resize(static_cast<size_t>(std::min<uint64_t>(kInputBuffer, packed_.Size())));
  return Status::Ok();
}

// Overwrites the buffer from its start, so it may run only once all of the input in it is used.
Status LzmaReader::Refill() {
  uint64_t n = packed_.Size() - consumed_;
  if (n > input_.size()) n = input_.size();
  if (!packed_.ReadAt(consumed_, input_.data(), static_cast<size_t>(n)))
    return Status::ReadFailed("the patch file could not be read");
  consumed_ += n;
  input_at_ = 0;
  input_end_ = static_cast<size_t>(n);
  return Status::Ok();
}

Status LzmaReader::Read(void* out, size_t size) {
  if (size > left()) return Damaged("a stream has fewer bytes than the data needs");
  uint8_t* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    // The decoder may hold the last bytes of the stream already.
    if (input_at_ == input_end_ && consumed_ < packed_.Size()) {
      Status status = Refill();
      if (!status.ok()) return status;
    }
    SizeT out_size = size, in_size = input_end_ - input_at_;
    // size and left() shrink together, so the request for the last bytes keeps LZMA_FINISH_END on
    // each turn of the loop and leaves the status that Finish tests.
    const ELzmaFinishMode finish = size == left() ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    const SRes result = LzmaDec_DecodeToBuf(&decoder_->state, p, &out_size,
                                            input_.data() + input_at_, &in_size, finish,
                                            &decoder_->status);
    input_at_ += in_size;
    p += out_size;
    size -= out_size;
    produced_ += out_size;
    if (result != SZ_OK) return Damaged("a stream does not unpack");
    // Without progress on either side the loop would not end.
    if (out_size == 0 && in_size == 0) return Damaged("a stream ends early");
    if (decoder_->status == LZMA_STATUS_FINISHED_WITH_MARK && size > 0)
      return Damaged("a stream ends early");
  }
  return Status::Ok();
}

Status LzmaReader::Finish() {
  if (unpacked_ == 0) return Status::Ok();
  // An end marker gives a different status, so a stream that carries one is refused even when its
  // length is right.
  if (produced_ != unpacked_ || input_at_ != input_end_ || consumed_ != packed_.Size() ||
      decoder_->status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK)
    return Damaged("a stream does not end where its length says");
  return Status::Ok();
}

}  // namespace deltaeng
