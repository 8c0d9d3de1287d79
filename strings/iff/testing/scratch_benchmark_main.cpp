// The main of benchmarks that write their files in a scratch folder: the
// folder is the current one while they run, and goes with its files.
#include <benchmark/benchmark.h>

#include "strings/iff/testing/scratch_folder.h"

int main(int argc, char** argv) {
  iff_testing::ScratchFolder folder;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
