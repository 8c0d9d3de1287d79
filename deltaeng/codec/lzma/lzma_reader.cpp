#include "deltaeng/codec/lzma/lzma_reader.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "deltaeng/bytes/reused_memory.h"
#include "deltaeng/codec/lzma/lzma_allocator.h"
#include "deltaeng/codec/lzma/lzma_properties.h"

namespace deltaeng {
namespace {

constexpr size_t kInputBuffer = 64 * 1024;
constexpr unsigned kPropertiesSize = LZMA_PROPS_SIZE;
constexpr uint32_t kMinDictionary = 4096;

// Unpacking ahead: pieces of this size, this many each way (packed bytes
// handed over, unpacked bytes handed back).
constexpr size_t kAheadPiece = 256 * 1024;
constexpr size_t kAheadPieces = 3;

struct Piece {
  ReusedBytes bytes;
  size_t size = 0;
};

}  // namespace

struct LzmaReader::Decoder {
  Decoder() { LzmaDec_Construct(&state); }
  ~Decoder() { LzmaDec_Free(&state, &g_lzma_decoder_allocator); }

  // Unpacks from |in|, |*in_size| bytes at most, into |out|, |*out_size|
  // bytes at most, which end the stream when |last|; sets both sizes to
  // what it used and made. An empty |in| means the stream has no more.
  Status Step(const uint8_t* in, size_t* in_size, uint8_t* out, size_t* out_size, bool last) {
    static const uint8_t kNothing = 0;
    SizeT made = *out_size, used = *in_size;
    const SRes result = LzmaDec_DecodeToBuf(&state, out, &made, used > 0 ? in : &kNothing, &used,
                                            last ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
    const bool short_of_asked = made < *out_size;
    *in_size = used;
    *out_size = made;
    if (result != SZ_OK) return CompressedDataDamaged("a stream does not unpack");
    if (made == 0 && used == 0) return CompressedDataDamaged("a stream ends early");
    if (status == LZMA_STATUS_FINISHED_WITH_MARK && short_of_asked)
      return CompressedDataDamaged("a stream ends early");
    return Status::Ok();
  }

  CLzmaDec state;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
};

// The thread that unpacks ahead, and the pieces it shares with the
// caller's thread. Each piece belongs to one side at a time: the lists
// under |mutex_| say which.
class LzmaReader::Ahead {
 public:
  explicit Ahead(LzmaReader& reader) : reader_(reader) {
    // No larger than the stream: fresh memory costs a fault a page.
    const size_t packed_piece = static_cast<size_t>(
        std::min<uint64_t>(kAheadPiece, reader_.packed_.Size() - reader_.consumed_));
    const size_t unpacked_piece =
        static_cast<size_t>(std::min<uint64_t>(kAheadPiece, reader_.unpacked_));
    for (size_t i = 0; i < kAheadPieces; ++i) {
      pieces_[i].bytes = ReusedBytes(packed_piece);
      packed_free_.push_back(&pieces_[i]);
      pieces_[kAheadPieces + i].bytes = ReusedBytes(unpacked_piece);
      unpacked_free_.push_back(&pieces_[kAheadPieces + i]);
    }
    input_ended_ = reader_.consumed_ == reader_.packed_.Size();
  }

  ~Ahead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // False when no thread can be had.
  bool Begin() {
    try {
      thread_ = std::thread([this] { Run(); });
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  // The caller's next |size| unpacked bytes.
  Status Read(uint8_t* out, size_t size) {
    while (size > 0) {
      if (current_ == nullptr || current_at_ == current_->size) {
        Status status = NextPiece();
        if (!status.ok()) return status;
      }
      const size_t n = std::min(size, current_->size - current_at_);
      std::memcpy(out, current_->bytes.data() + current_at_, n);
      current_at_ += n;
      out += n;
      size -= n;
    }
    return Status::Ok();
  }

  // Once every byte is read: waits for the thread to end, and gives the
  // packed bytes it was handed and did not use.
  uint64_t End() {
    if (thread_.joinable()) thread_.join();
    return unused_;
  }

 private:
  // Gives the caller's piece back and waits for the next one, handing over
  // packed bytes meanwhile.
  Status NextPiece() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_ != nullptr) {
      unpacked_free_.push_back(current_);
      current_ = nullptr;
      changed_.notify_all();
    }
    for (;;) {
      Status status = HandOver(lock);
      if (!status.ok()) return status;
      if (!unpacked_ready_.empty()) {
        current_ = unpacked_ready_.front();
        unpacked_ready_.pop_front();
        current_at_ = 0;
        return Status::Ok();
      }
      if (!failure_.ok()) return failure_;
      changed_.wait(lock);
    }
  }

  // Reads packed bytes into every free piece, while there are any left.
  Status HandOver(std::unique_lock<std::mutex>& lock) {
    Reader& packed = reader_.packed_;
    while (!packed_free_.empty() && reader_.consumed_ < packed.Size()) {
      Piece* piece = packed_free_.back();
      packed_free_.pop_back();
      piece->size = static_cast<size_t>(
          std::min<uint64_t>(kAheadPiece, packed.Size() - reader_.consumed_));
      lock.unlock();
      const bool read = packed.ReadAt(reader_.consumed_, piece->bytes.data(), piece->size);
      lock.lock();
      if (!read) {
        packed_free_.push_back(piece);
        return Status::ReadFailed("the patch file could not be read");
      }
      reader_.consumed_ += piece->size;
      input_ended_ = reader_.consumed_ == packed.Size();
      packed_ready_.push_back(piece);
      changed_.notify_all();
    }
    return Status::Ok();
  }

  // The thread: unpacks the whole stream into pieces, as they come free.
  void Run() {
    const uint64_t total = reader_.unpacked_;
    uint64_t made = 0;
    Piece* in = nullptr;
    size_t in_at = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    while (made < total) {
      changed_.wait(lock, [this] { return stop_ || !unpacked_free_.empty(); });
      if (stop_) return;
      Piece* out = unpacked_free_.back();
      unpacked_free_.pop_back();
      out->size = static_cast<size_t>(std::min<uint64_t>(kAheadPiece, total - made));
      Status status;
      for (size_t filled = 0; filled < out->size && status.ok() && !stop_;) {
        if (in != nullptr && in_at == in->size) {
          packed_free_.push_back(in);
          in = nullptr;
          changed_.notify_all();
        }
        if (in == nullptr) {
          changed_.wait(lock, [this] { return stop_ || !packed_ready_.empty() || input_ended_; });
          if (stop_) return;
          if (!packed_ready_.empty()) {
            in = packed_ready_.front();
            packed_ready_.pop_front();
            in_at = 0;
          }
        }
        lock.unlock();
        size_t used = in != nullptr ? in->size - in_at : 0, piece_made = out->size - filled;
        status = reader_.decoder_->Step(in != nullptr ? in->bytes.data() + in_at : nullptr, &used,
                                        out->bytes.data() + filled, &piece_made,
                                        made + out->size == total);
        lock.lock();
        in_at += used;
        filled += piece_made;
      }
      if (stop_) return;
      if (!status.ok()) {
        failure_ = status;
        changed_.notify_all();
        return;
      }
      made += out->size;
      unpacked_ready_.push_back(out);
      changed_.notify_all();
    }
    unused_ = in != nullptr ? in->size - in_at : 0;
    for (const Piece* piece : packed_ready_) unused_ += piece->size;
  }

  LzmaReader& reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Piece pieces_[2 * kAheadPieces];
  std::vector<Piece*> packed_free_, unpacked_free_;
  std::deque<Piece*> packed_ready_, unpacked_ready_;
  bool input_ended_ = false;  // every packed byte handed over
  bool stop_ = false;
  Status failure_;
  uint64_t unused_ = 0;
  Piece* current_ = nullptr;  // the caller's
  size_t current_at_ = 0;
  std::thread thread_;
};

LzmaReader::LzmaReader(Reader& packed, uint64_t unpacked, uint32_t max_dictionary)
    : packed_(packed), unpacked_(unpacked), max_dictionary_(max_dictionary) {}

LzmaReader::~LzmaReader() = default;

Status LzmaReader::Start() {
  if (unpacked_ == 0) {
    return packed_.Size() == 0 ? Status::Ok()
                               : CompressedDataDamaged("a stream of no bytes has data");
  }
  uint8_t properties[kPropertiesSize];
  if (packed_.Size() < kPropertiesSize) return CompressedDataDamaged("a stream is cut short");
  if (!packed_.ReadAt(0, properties, kPropertiesSize))
    return Status::ReadFailed("the patch file could not be read");
  consumed_ = kPropertiesSize;
  CLzmaProps props;
  Status checked = DecodeProperties(properties, max_dictionary_, &props);
  if (!checked.ok()) return checked;
  // The decoder never looks further back than what it has unpacked.
  uint32_t dictionary = props.dicSize;
  if (dictionary > unpacked_) dictionary = static_cast<uint32_t>(unpacked_);
  if (dictionary < kMinDictionary) dictionary = kMinDictionary;
  StoreLittleEndian(properties + 1, dictionary, 4);
  decoder_ = std::make_unique<Decoder>();
  if (LzmaDec_Allocate(&decoder_->state, properties, kPropertiesSize,
                       &g_lzma_decoder_allocator) != SZ_OK) {
    decoder_.reset();
    return Status::ReadFailed("there is not enough memory to unpack the patch");
  }
  LzmaDec_Init(&decoder_->state);
  const bool worth_a_thread =
      packed_.Size() >= kAheadFromPacked || unpacked_ >= kAheadFromUnpacked;
  if (worth_a_thread && std::thread::hardware_concurrency() > 1) {
    ahead_ = std::make_unique<Ahead>(*this);
    if (ahead_->Begin()) return Status::Ok();
    ahead_.reset();
  }
  input_.resize(static_cast<size_t>(std::min<uint64_t>(kInputBuffer, packed_.Size())));
  return Status::Ok();
}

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
  if (size > left()) return CompressedDataDamaged("a stream has fewer bytes than the data needs");
  uint8_t* p = static_cast<uint8_t*>(out);
  if (ahead_) {
    Status status = ahead_->Read(p, size);
    if (status.ok()) produced_ += size;
    return status;
  }
  while (size > 0) {
    // The decoder may hold the last bytes of the stream already.
    if (input_at_ == input_end_ && consumed_ < packed_.Size()) {
      Status status = Refill();
      if (!status.ok()) return status;
    }
    size_t used = input_end_ - input_at_, made = size;
    Status status =
        decoder_->Step(input_.data() + input_at_, &used, p, &made, size == left());
    input_at_ += used;
    p += made;
    size -= made;
    produced_ += made;
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status LzmaReader::Finish() {
  if (unpacked_ == 0) return Status::Ok();
  const bool all_read = produced_ == unpacked_;
  const uint64_t unused = !all_read ? 0 : ahead_ ? ahead_->End() : input_end_ - input_at_;
  if (!all_read || unused != 0 || consumed_ != packed_.Size() ||
      decoder_->status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK)
    return CompressedDataDamaged("a stream does not end where its length says");
  return Status::Ok();
}

}  // namespace deltaeng
