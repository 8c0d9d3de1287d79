// Unpacks the LZMA blocks of a block stream (FORMAT.md, "Block streams"),
// each whole into one buffer that is its dictionary too, and the ones that
// follow the block being read on worker threads ahead of it, so that a
// stream of many blocks unpacks on several cores while the caller copies,
// reads the old file and writes. Only the caller's thread reads the
// stream: it looks ahead through the headers as far as the bytes that the
// blocks of all readers may hold (kBudget) allow, reads the packed bytes of
// the LZMA blocks it finds and hands them to the workers. A header that
// does not make sense is not looked past: the caller reaches it in order
// and its reader says what is wrong. Small blocks are unpacked by the
// caller when it reaches them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "deltaeng/bytes/byte_io.h"
#include "deltaeng/bytes/reused_memory.h"
#include "deltaeng/bytes/status.h"

namespace deltaeng {

class LzmaBlocksAhead {
 public:
  // The bytes, packed and unpacked, that the blocks of all streams may
  // hold together, those being read and those ahead: a block is unpacked
  // ahead only within it, the one being read in any case.
  static constexpr size_t kBudget = 16u << 20;
  // Blocks that unpack to less, and pack to less than kThreadFromPacked,
  // are not worth a thread.
  static constexpr uint32_t kThreadFromUnpacked = 1u << 20;
  static constexpr uint32_t kThreadFromPacked = 16u << 10;

  // |stream|: the block stream, read on the caller's thread only.
  explicit LzmaBlocksAhead(Reader& stream);
  ~LzmaBlocksAhead();
  LzmaBlocksAhead(const LzmaBlocksAhead&) = delete;
  LzmaBlocksAhead& operator=(const LzmaBlocksAhead&) = delete;

  // Begins the LZMA block whose |packed| bytes start at |offset| of the
  // stream and unpack to |unpacked| bytes, a header the caller checked.
  Status Begin(uint64_t offset, uint32_t packed, uint32_t unpacked);
  // The next |size| bytes of the block begun, within its length.
  Status Read(void* out, size_t size);

  // The bytes that the blocks of all readers hold now.
  static size_t Held();

 private:
  struct Job;
  std::unique_ptr<Job> MakeJob(uint64_t offset, uint32_t packed, uint32_t unpacked,
                               Status* status);
  void Submit(Job* job);
  void LookAhead();
  void DropJobs();
  void Work();

  Reader& stream_;
  uint64_t scan_ = 0;  // the next header to look at ahead
  std::unique_ptr<Job> current_;
  size_t read_ = 0;  // bytes of the current block read
  std::mutex mutex_;
  std::condition_variable work_;  // for the workers: a job waits, or the end
  std::condition_variable done_;  // for the caller: a job is done
  std::deque<std::unique_ptr<Job>> ahead_;  // in the stream's order
  std::deque<Job*> waiting_;                // for a worker
  std::vector<std::thread> workers_;
  bool stop_ = false;
};

}  // namespace deltaeng
