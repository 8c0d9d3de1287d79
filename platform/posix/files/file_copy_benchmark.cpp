// How fast the stand-in's CopyFile copies a large file, next to the system's
// cp: both copy the same 256 MiB file (from the page cache) to a new file in
// the same folder; the last line gives the ratio of their times.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/posix/files/wine_paths.h"

namespace platform {
namespace {

constexpr size_t kFileSize = size_t{256} << 20;

// A temporary folder holding the source file, made once for every run.
struct Folder {
  Folder() {
    char name[] = "/var/tmp/file_copy_benchmark.XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    path = name;
    std::ofstream out(Source(), std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t done = 0; done < kFileSize; done += block.size()) {
      for (size_t i = 0; i < block.size(); i += 64) {
        block[i] = static_cast<char>(done / block.size() + i);
      }
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  ~Folder() {
    unlink(Source().c_str());
    unlink(Target().c_str());
    rmdir(path.c_str());
  }
  std::string Source() const { return path + "/source.bin"; }
  std::string Target() const { return path + "/target.bin"; }
  std::string path;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

void StandInCopyFile(benchmark::State& state) {
  Folder& folder = TheFolder();
  const std::string from = WindowsFormOf(folder.Source());
  const std::string to = WindowsFormOf(folder.path) + "\\target.bin";
  for (auto _ : state) {
    state.PauseTiming();
    unlink(folder.Target().c_str());
    state.ResumeTiming();
    if (!BackendFiles().CopyFile(from, to, true)) {
      state.SkipWithError("CopyFile failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void SystemCp(benchmark::State& state) {
  Folder& folder = TheFolder();
  const std::string command =
      "cp '" + folder.Source() + "' '" + folder.Target() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    unlink(folder.Target().c_str());
    state.ResumeTiming();
    if (system(command.c_str()) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(StandInCopyFile)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(8);
BENCHMARK(SystemCp)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(8);

// Shows the usual table and keeps each benchmark's time per copy.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  double Seconds(const std::string& name) const {
    auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double stand_in = reporter.Seconds("StandInCopyFile");
  const double cp = reporter.Seconds("SystemCp");
  if (stand_in > 0 && cp > 0) {
    std::printf("CopyFile takes %.2f times as long as cp\n", stand_in / cp);
  }
  benchmark::Shutdown();
  return 0;
}
