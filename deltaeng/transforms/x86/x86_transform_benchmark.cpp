// The speed of the x86 transforms over code, in bytes a second: the
// branch transform (which the engine runs over the old file as a delta
// reads it and over the new file as it is written) and the adjustment of
// references (over the old file). The code is that of the C++ library of
// the machine, every byte of it taken as code.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "deltaeng/transforms/x86/x86_branches.h"
#include "deltaeng/transforms/x86/x86_references.h"

namespace deltaeng {
namespace {

const std::vector<uint8_t>& Code() {
  static const std::vector<uint8_t> code = [] {
    std::ifstream in("/usr/lib/x86_64-linux-gnu/libstdc++.so.6", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return code;
}

void BM_TransformX86Branches(benchmark::State& state) {
  std::vector<uint8_t> bytes = Code();
  const CodeRanges code = {{0, uint32_t(bytes.size())}};
  for (auto _ : state) {
    TransformX86Branches(code, 0, bytes.data(), bytes.size(), BranchDirection::kToAbsolute);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_TransformX86Branches)->Unit(benchmark::kMillisecond);

void BM_AdjustX86References(benchmark::State& state) {
  std::vector<uint8_t> bytes = Code();
  ReferenceMap map;
  map.wide = state.range(0) != 0;
  map.code = {{0, uint32_t(bytes.size()), 0x400000}};
  for (uint32_t a = 0x400000; a < 0x400000 + bytes.size(); a += 0x1000)
    map.stretches.push_back({a, 0xF00, int32_t(a / 0x10000)});
  for (auto _ : state) {
    AdjustX86References(map, 0, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_AdjustX86References)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace deltaeng

BENCHMARK_MAIN();
