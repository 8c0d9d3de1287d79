// The memory that a loaded message table holds, next to the size of its
// STR# data: for 32,000 short texts and for one language of 32,000 texts of
// 3,200 bytes (100 MB). `held` is the heap in use after the load less
// before it; `peak` is the most resident memory during the load, above
// what was resident before (the STR# data is in memory then as well).
// Memory that one case frees can serve the next, so the short texts come
// first; `--benchmark_filter` runs one case alone.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "strings/iff/testing/iff_image.h"
#include "strings/iff/testing/str_data.h"
#include "strings/messages/message_file.h"
#include "strings/messages/message_text.h"

namespace strings {
namespace {

constexpr int kTexts = 32000;

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
size_t StatusBytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  size_t kilobytes = 0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      kilobytes = std::strtoull(line + length + 1, nullptr, 10);
    }
  }
  std::fclose(status);
  return kilobytes * 1024;
}

// Makes the peak of resident memory the present resident memory.
void ResetPeak() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// Writes the message file of |texts| texts of |length| bytes each in one
// language; gives the size of its STR# data.
size_t WriteMessageFile(int length) {
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) {
    std::string text = "Message " + std::to_string(i) + " ";
    text.resize(static_cast<size_t>(length), 'x');
    texts.push_back(std::move(text));
  }
  const std::string data = iff_testing::StrList(texts);
  iff_testing::IffImage image;
  image.Add("STR#", 0, data, 0x0010, "Messages");
  image.AddMap();
  image.WriteFile(kMessageFileName);
  return data.size();
}

void BM_MessageTableMemory(benchmark::State& state) {
  const size_t data_size = WriteMessageFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ResetMessages();
    const size_t heap_before = HeapInUse();
    ResetPeak();
    const size_t resident_before = StatusBytes("VmRSS");
    if (!LoadMessageTable() || messageTable.Count(19) != kTexts) {
      state.SkipWithError("the table did not load whole");
      break;
    }
    const double held = static_cast<double>(HeapInUse() - heap_before);
    const double peak =
        static_cast<double>(StatusBytes("VmHWM") - resident_before);
    state.counters["data_MB"] = static_cast<double>(data_size) / 1e6;
    state.counters["held_MB"] = held / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["held_per_data"] = held / static_cast<double>(data_size);
    state.counters["peak_per_data"] = peak / static_cast<double>(data_size);
  }
  ResetMessages();
}
BENCHMARK(BM_MessageTableMemory)
    ->ArgName("text_bytes")
    ->Arg(20)
    ->Arg(3200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace strings
