#include "deltaeng/bytes/block_cache.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace deltaeng {

// The threads that filter blocks ahead, and the slots handed to them.
class CachedReader::Ahead {
 public:
  static constexpr size_t kMaxThreads = 3;

  explicit Ahead(const BlockFilter& filter) : filter_(filter) {}
  ~Ahead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // One thread for each core beside the caller's, up to kMaxThreads;
  // false when none can be had.
  bool Begin() {
    const unsigned cores = std::thread::hardware_concurrency();
    const size_t wanted = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, kMaxThreads);
    try {
      while (threads_.size() < wanted) threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
    }
    return !threads_.empty();
  }

  void Hand(Slot* slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(slot);
    work_.notify_one();
  }

  // Until |slot| is filtered.
  void Wait(const Slot* slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return filtered_.count(slot) != 0; });
    filtered_.erase(slot);
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Slot* slot = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      filter_.Filter(slot->block * kBlockSize, slot->bytes.data(), slot->size);
      lock.lock();
      filtered_.insert(slot);
      done_.notify_all();
    }
  }

  const BlockFilter& filter_;
  std::mutex mutex_;
  std::condition_variable work_;  // for the threads: a slot waits, or the end
  std::condition_variable done_;  // for the caller: a slot is filtered
  std::deque<Slot*> waiting_;
  std::set<const Slot*> filtered_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

CachedReader::CachedReader(Reader& base, const BlockFilter* filter, size_t capacity)
    : base_(base),
      filter_(filter),
      slots_(std::max<size_t>(capacity, 1)),
      slot_of_(static_cast<size_t>((base.Size() + kBlockSize - 1) / kBlockSize), 0) {}

// Every block handed ahead is filtered before its slot goes.
CachedReader::~CachedReader() = default;

size_t CachedReader::Victim(const Slot* keep, bool reclaim) {
  size_t victim = slots_.size();
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    if (&slot == keep || slot.ahead) continue;
    if (!slot.held) return i;
    if (victim == slots_.size() || slot.last_use < slots_[victim].last_use) victim = i;
  }
  if (victim != slots_.size() || !reclaim) return victim;
  // Every other slot holds a block filtered ahead that no read has reached
  // (the reads went elsewhere): the oldest makes room once it is filtered.
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    if (&slot == keep) continue;
    if (victim == slots_.size() || slot.last_use < slots_[victim].last_use) victim = i;
  }
  if (victim != slots_.size() && slots_[victim].ahead) {
    ahead_->Wait(&slots_[victim]);
    slots_[victim].ahead = false;
  }
  return victim;
}

bool CachedReader::Load(uint64_t block, size_t victim) {
  Slot& slot = slots_[victim];
  if (slot.held) slot_of_[static_cast<size_t>(slot.block)] = 0;
  slot.held = false;
  const uint64_t start = block * kBlockSize;
  if (slot.bytes.data() == nullptr) slot.bytes = ReusedBytes(kBlockSize);
  slot.size = static_cast<size_t>(std::min<uint64_t>(kBlockSize, Size() - start));
  if (!base_.ReadAt(start, slot.bytes.data(), slot.size)) return false;
  ++loads_;
  slot.block = block;
  slot.held = true;
  slot.touched = false;
  slot.last_use = ++clock_;
  slot_of_[static_cast<size_t>(block)] = static_cast<uint32_t>(victim + 1);
  return true;
}

void CachedReader::FilterAhead(uint64_t block, const Slot* reading) {
  if (!ahead_) {
    ahead_ = std::make_unique<Ahead>(*filter_);
    if (!ahead_->Begin()) {
      ahead_.reset();
      return;
    }
  }
  const uint64_t blocks = slot_of_.size();
  for (uint64_t next = block + 1; next <= block + kFilteredAhead && next < blocks; ++next) {
    if (slot_of_[static_cast<size_t>(next)] != 0) continue;
    const size_t victim = Victim(reading, false);
    // Never the block being read, nor all but one slot.
    if (victim == slots_.size() || slots_.size() <= kFilteredAhead + 1 ||
        !Load(next, victim))
      return;
    slots_[victim].ahead = true;
    ahead_->Hand(&slots_[victim]);
  }
}

const CachedReader::Slot* CachedReader::Fetch(uint64_t block, bool going_on) {
  const uint32_t held = slot_of_[static_cast<size_t>(block)];
  Slot* slot = nullptr;
  if (held != 0) {
    slot = &slots_[held - 1];
    if (slot->ahead) {
      ahead_->Wait(slot);
      slot->ahead = false;
    }
    slot->last_use = ++clock_;
  } else {
    const size_t victim = Victim(nullptr, true);
    if (victim == slots_.size() || !Load(block, victim)) return nullptr;
    slot = &slots_[victim];
    if (filter_) filter_->Filter(block * kBlockSize, slot->bytes.data(), slot->size);
  }
  // A read going on from the block before: the next ones are wanted too.
  if (!slot->touched && filter_ && going_on) FilterAhead(block, slot);
  slot->touched = true;
  return slot;
}

size_t CachedReader::UnheldWholeBlocks(uint64_t offset, size_t size) const {
  size_t run = 0;
  for (uint64_t block = offset / kBlockSize; run < size; ++block) {
    const size_t length =
        static_cast<size_t>(std::min<uint64_t>(kBlockSize, Size() - block * kBlockSize));
    if (length > size - run || slot_of_[static_cast<size_t>(block)] != 0) break;
    run += length;
  }
  return run;
}

bool CachedReader::ReadPast(uint64_t offset, uint8_t* out, size_t size) {
  if (!base_.ReadAt(offset, out, size)) return false;
  if (filter_) {
    for (size_t at = 0; at < size; at += kBlockSize)
      filter_->Filter(offset + at, out + at, std::min(kBlockSize, size - at));
  }
  return true;
}

bool CachedReader::ReadAt(uint64_t offset, void* out, size_t size) {
  if (!RangeWithin(offset, size, Size())) return false;
  uint8_t* p = static_cast<uint8_t*>(out);
  // Reads that go on where the last one ended make a run; a run longer
  // than a block streams through the file, while shorter ones are the
  // scattered copies of a delta, for which filtering ahead would only load
  // blocks that no read wants.
  uint64_t run = offset == end_of_last_read_ ? run_ : 0;
  while (size > 0) {
    const size_t at = static_cast<size_t>(offset % kBlockSize);
    size_t n = at == 0 ? UnheldWholeBlocks(offset, size) : 0;
    if (n > 0) {
      if (!ReadPast(offset, p, n)) return false;
    } else {
      const Slot* slot = Fetch(offset / kBlockSize, at == 0 && run >= kBlockSize);
      if (!slot) return false;
      n = std::min(size, slot->size - at);
      std::memcpy(p, slot->bytes.data() + at, n);
    }
    p += n;
    offset += n;
    size -= n;
    run += n;
  }
  end_of_last_read_ = offset;
  run_ = run;
  return true;
}

}  // namespace deltaeng
