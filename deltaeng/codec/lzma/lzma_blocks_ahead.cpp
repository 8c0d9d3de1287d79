#include "deltaeng/codec/lzma/lzma_blocks_ahead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <system_error>

#include "deltaeng/codec/lzma/block_stream.h"
#include "deltaeng/codec/lzma/lzma_allocator.h"
#include "deltaeng/codec/lzma/lzma_properties.h"

namespace deltaeng {
namespace {

constexpr size_t kMaxWorkers = 3;

// Bytes held by every stream's blocks, against kBudget.
std::atomic<size_t> held{0};

// Unpacks the LZMA stream |in| of |packed| bytes into the |unpacked|
// bytes at |out|, which are its dictionary.
Status UnpackWhole(const uint8_t* in, size_t packed, uint8_t* out, size_t unpacked) {
  if (packed < LZMA_PROPS_SIZE) return CompressedDataDamaged("a stream is cut short");
  CLzmaProps props;
  Status checked = DecodeProperties(in, blocks::kMaxDictionary, &props);
  if (!checked.ok()) return checked;
  CLzmaDec decoder;
  LzmaDec_Construct(&decoder);
  if (LzmaDec_AllocateProbs(&decoder, in, LZMA_PROPS_SIZE, &g_lzma_decoder_allocator) != SZ_OK)
    return Status::ReadFailed("there is not enough memory to unpack the patch");
  decoder.dic = out;
  decoder.dicBufSize = unpacked;
  LzmaDec_Init(&decoder);
  SizeT used = packed - LZMA_PROPS_SIZE;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  const SRes result = LzmaDec_DecodeToDic(&decoder, unpacked, in + LZMA_PROPS_SIZE, &used,
                                          LZMA_FINISH_END, &status);
  const size_t made = decoder.dicPos;
  LzmaDec_FreeProbs(&decoder, &g_lzma_decoder_allocator);
  if (result != SZ_OK) return CompressedDataDamaged("a stream does not unpack");
  if (made < unpacked) return CompressedDataDamaged("a stream ends early");
  if (used != packed - LZMA_PROPS_SIZE || status != LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK)
    return CompressedDataDamaged("a stream does not end where its length says");
  return Status::Ok();
}

bool WorthAThread(uint32_t packed, uint32_t unpacked) {
  return unpacked >= LzmaBlocksAhead::kThreadFromUnpacked ||
         packed >= LzmaBlocksAhead::kThreadFromPacked;
}

}  // namespace

struct LzmaBlocksAhead::Job {
  uint64_t offset = 0;
  uint32_t packed = 0, unpacked = 0;
  ReusedBytes in, out;
  size_t holds = 0;    // of |held|
  bool taken = false;  // by a worker or the caller, to unpack
  bool done = false;
  Status status;

  // Unpacks, outside the lock.
  void Run() {
    status = UnpackWhole(in.data(), packed, out.data(), unpacked);
    in = ReusedBytes();
  }
  // Under the lock, once Run is done: the packed bytes are held no more.
  void Finished() {
    const size_t freed = std::min<size_t>(holds, packed);
    held -= freed;
    holds -= freed;
    done = true;
  }
  ~Job() { held -= holds; }
};

LzmaBlocksAhead::LzmaBlocksAhead(Reader& stream) : stream_(stream) {}

size_t LzmaBlocksAhead::Held() { return held; }

LzmaBlocksAhead::~LzmaBlocksAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::unique_ptr<LzmaBlocksAhead::Job> LzmaBlocksAhead::MakeJob(uint64_t offset, uint32_t packed,
                                                               uint32_t unpacked,
                                                               Status* status) {
  auto job = std::make_unique<Job>();
  job->offset = offset;
  job->packed = packed;
  job->unpacked = unpacked;
  job->in = ReusedBytes(packed);
  job->out = ReusedBytes(unpacked);
  job->holds = size_t(packed) + unpacked;
  held += job->holds;
  if (!stream_.ReadAt(offset, job->in.data(), packed)) {
    *status = Status::ReadFailed("the patch file cannot be read");
    return nullptr;
  }
  return job;
}

// Without a worker to be had, the job waits for the caller.
void LzmaBlocksAhead::Submit(Job* job) {
  // One worker for each core beside the caller's, at least one.
  const unsigned cores = std::thread::hardware_concurrency();
  const size_t wanted = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, kMaxWorkers);
  if (workers_.size() < wanted) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (workers_.empty()) return;
  waiting_.push_back(job);
  work_.notify_one();
}

void LzmaBlocksAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
    if (stop_) return;
    Job* job = waiting_.front();
    waiting_.pop_front();
    job->taken = true;
    lock.unlock();
    job->Run();
    lock.lock();
    job->Finished();
    done_.notify_all();
  }
}

void LzmaBlocksAhead::DropJobs() {
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_.clear();
  done_.wait(lock, [this] {
    return std::all_of(ahead_.begin(), ahead_.end(),
                       [](const std::unique_ptr<Job>& job) { return !job->taken || job->done; });
  });
  ahead_.clear();
}

void LzmaBlocksAhead::LookAhead() {
  while (scan_ < stream_.Size()) {
    uint8_t bytes[blocks::kHeaderSize];
    if (!RangeWithin(scan_, sizeof bytes, stream_.Size()) ||
        !stream_.ReadAt(scan_, bytes, sizeof bytes))
      return;
    const blocks::BlockHeader header = blocks::DecodeBlockHeader(bytes);
    const uint64_t start = scan_ + sizeof bytes;
    if (header.unpacked == 0 || header.unpacked > blocks::kMaxBlock ||
        !RangeWithin(start, header.packed, stream_.Size()))
      return;
    if (header.kind == blocks::kLzma) {
      const size_t need = size_t(header.packed) + header.unpacked;
      if (!WorthAThread(header.packed, header.unpacked) || held + need > kBudget)
        return;
      Status status;
      std::unique_ptr<Job> job = MakeJob(start, header.packed, header.unpacked, &status);
      if (!job) return;
      Job* ahead = job.get();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ahead_.push_back(std::move(job));
      }
      Submit(ahead);
    } else if (header.kind != blocks::kStored) {
      return;
    }
    scan_ = start + header.packed;
  }
}

Status LzmaBlocksAhead::Begin(uint64_t offset, uint32_t packed, uint32_t unpacked) {
  current_.reset();
  read_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ahead_.empty() && ahead_.front()->offset == offset &&
        ahead_.front()->packed == packed && ahead_.front()->unpacked == unpacked) {
      current_ = std::move(ahead_.front());
      ahead_.pop_front();
    }
  }
  if (!current_) {
    DropJobs();
    Status status;
    current_ = MakeJob(offset, packed, unpacked, &status);
    if (!current_) return status;
    scan_ = offset + packed;
    if (WorthAThread(packed, unpacked)) Submit(current_.get());
  }
  LookAhead();
  return Status::Ok();
}

Status LzmaBlocksAhead::Read(void* out, size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!current_->taken) {
    // No worker has begun it: unpacked here rather than waited for.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), current_.get()), waiting_.end());
    current_->taken = true;
    lock.unlock();
    current_->Run();
    lock.lock();
    current_->Finished();
  }
  done_.wait(lock, [this] { return current_->done; });
  lock.unlock();
  if (!current_->status.ok()) return current_->status;
  std::memcpy(out, current_->out.data() + read_, size);
  read_ += size;
  return Status::Ok();
}

}  // namespace deltaeng
