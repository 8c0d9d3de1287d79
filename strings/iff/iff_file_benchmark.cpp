// Opening a resource file of 50,000 resources through its map and by the
// walk, read-only and with write access as the updater asks for it.
#include <benchmark/benchmark.h>

#include <string>

#include "strings/iff/iff_file.h"
#include "strings/iff/testing/iff_image.h"

namespace strings {
namespace {

constexpr int kResources = 50000;

// Writes "mapped.iff" and "walked.iff" once into the scratch folder.
void WriteFiles() {
  static bool written = false;
  if (written) return;
  iff_testing::IffImage image;
  for (int i = 0; i < kResources; ++i) {
    image.Add(i % 2 ? "TEXT" : "STR#", static_cast<int16_t>(i / 2),
              std::string(16 + i % 32, 'd'), 0x0010,
              "resource " + std::to_string(i));
  }
  image.WriteFile("walked.iff");
  image.AddMap();
  image.WriteFile("mapped.iff");
  written = true;
}

void BM_OpenLargeFile(benchmark::State& state) {
  WriteFiles();
  bool through_map = state.range(0) != 0;
  bool for_update = state.range(1) != 0;
  FileName name(through_map ? "mapped.iff" : "walked.iff");
  for (auto _ : state) {
    IffFile file;
    if (file.OpenResourceFile(name, for_update) != kIffOk ||
        file.CountResources(MakeTypeCode("TEXT")) != kResources / 2) {
      state.SkipWithError("the file did not open whole");
      break;
    }
    file.CloseResourceFile();
  }
  state.SetLabel(std::string(through_map ? "map" : "walk") +
                 (for_update ? ", write access" : ", read-only"));
}
BENCHMARK(BM_OpenLargeFile)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace strings
