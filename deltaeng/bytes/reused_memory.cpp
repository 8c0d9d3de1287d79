#include "deltaeng/bytes/reused_memory.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace deltaeng {
namespace {

struct Kept {
  void* memory;
  size_t capacity;
};

// Kept memory, the oldest first; the engine may take and give from more
// than one thread.
struct Store {
  ~Store() { FreeAll(); }
  void FreeAll() {
    for (const Kept& k : kept) std::free(k.memory);
    kept.clear();
    bytes = 0;
  }

  std::mutex mutex;
  std::vector<Kept> kept;
  size_t bytes = 0;
};

Store& TheStore() {
  static Store store;
  return store;
}

std::atomic<unsigned> takes{0};  // wraps around in a long life; no harm
std::atomic<int> fail_at{-1};

}  // namespace

int FailMemoryAt(int n) {
  fail_at = n;
  return static_cast<int>(takes.exchange(0));
}

void* TakeMemory(size_t size, size_t* capacity) {
  const unsigned take = takes++;
  const int failing = fail_at;
  if (failing >= 0 && take == static_cast<unsigned>(failing)) return nullptr;
  if (size >= ReusedBytes::kReusedFrom) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // The smallest kept block that holds |size| bytes without wasting more
    // than as much again.
    size_t best = store.kept.size();
    for (size_t i = 0; i < store.kept.size(); ++i) {
      const size_t c = store.kept[i].capacity;
      const bool fits = c >= size && c / 2 <= size;
      if (fits && (best == store.kept.size() || c < store.kept[best].capacity)) best = i;
    }
    if (best != store.kept.size()) {
      const Kept found = store.kept[best];
      store.kept.erase(store.kept.begin() + static_cast<std::ptrdiff_t>(best));
      store.bytes -= found.capacity;
      *capacity = found.capacity;
      return found.memory;
    }
  }
  *capacity = size;
  return std::malloc(size > 0 ? size : 1);
}

void GiveMemory(void* memory, size_t capacity) {
  if (memory == nullptr) return;
  if (capacity < ReusedBytes::kReusedFrom || capacity > ReusedBytes::kKeptBytes) {
    std::free(memory);
    return;
  }
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.kept.push_back({memory, capacity});
  store.bytes += capacity;
  while (store.bytes > ReusedBytes::kKeptBytes) {
    std::free(store.kept.front().memory);
    store.bytes -= store.kept.front().capacity;
    store.kept.erase(store.kept.begin());
  }
}

void ReleaseKeptMemory() {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.FreeAll();
}

ReusedBytes::ReusedBytes(size_t size) {
  data_ = static_cast<uint8_t*>(TakeMemory(size, &capacity_));
  if (data_ == nullptr) throw std::bad_alloc();
}

ReusedBytes::~ReusedBytes() { GiveMemory(data_, capacity_); }

ReusedBytes::ReusedBytes(ReusedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

ReusedBytes& ReusedBytes::operator=(ReusedBytes&& other) noexcept {
  if (this != &other) {
    GiveMemory(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

}  // namespace deltaeng
