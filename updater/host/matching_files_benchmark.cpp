// What a wildcard copy and a wildcard delete cost on the Linux stand-in next
// to the system's own tools: CopyMatchingFiles of a folder of N small files
// into an empty folder against `cp -r`, and DeleteMatchingFiles of them (a
// script's deldircontents) and a DeleteFile of each by its name (a `del`
// line for each) against `rm -r`, for N = 1,000, 10,000, 20,000 and 50,000.
// The last lines give the ratios of their times. The folders are on drive
// C: of a Wine prefix laid out as Wine makes it, as a game's are.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/files/wine_paths.h"
#include "updater/host/matching_files.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

const std::vector<int> kCounts = {1000, 10000, 20000, 50000};

// A scratch Wine prefix (dosdevices/c: -> ../drive_c, z: -> /, made long
// ago as far as its times tell) whose drive C: holds "source" with |count|
// files of 100 bytes.
class Scratch {
 public:
  explicit Scratch(int count) {
    std::string name =
        (fs::temp_directory_path() / "matching_files_benchmark.XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    prefix_ = name;
    path_ = prefix_ + "/drive_c";
    const std::string dosdevices = prefix_ + "/dosdevices";
    fs::create_directories(dosdevices);
    fs::create_directory(path_);
    fs::create_directory_symlink("../drive_c", dosdevices + "/c:");
    fs::create_directory_symlink("/", dosdevices + "/z:");
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    if (utimensat(AT_FDCWD, dosdevices.c_str(), long_ago, 0) != 0) std::abort();
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    fs::create_directory(Source());
    const std::string contents(100, 'x');
    for (int i = 0; i < count; ++i) {
      std::ofstream(Source() + "/" + Name(i), std::ios::binary) << contents;
    }
  }
  static std::string Name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "File%05d.dat", i);
    return name;
  }
  ~Scratch() { fs::remove_all(prefix_); }
  std::string Source() const { return path_ + "/source"; }
  std::string Target() const { return path_ + "/target"; }
  std::string Windows(const std::string& linux_path) const {
    return platform::WindowsFormOf(linux_path);
  }

 private:
  std::string prefix_;
  std::string path_;
};

// Times |act| on a scratch folder of state.range(0) files; before each
// round the target folder is made afresh, empty or as a copy of the source.
template <typename Act>
void Measure(benchmark::State& state, bool filled, Act act) {
  Scratch scratch(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(scratch.Target());
    if (filled) {
      fs::copy(scratch.Source(), scratch.Target());
    } else {
      fs::create_directory(scratch.Target());
    }
    state.ResumeTiming();
    if (!act(scratch)) state.SkipWithError("the operation failed");
  }
}

bool Run(const std::string& command) { return system(command.c_str()) == 0; }

void StandInCopy(benchmark::State& state) {
  Measure(state, false, [](const Scratch& scratch) {
    return CopyMatchingFiles(scratch.Windows(scratch.Source()) + "\\*",
                             scratch.Windows(scratch.Target()));
  });
}

void SystemCp(benchmark::State& state) {
  Measure(state, false, [](const Scratch& scratch) {
    return Run("cp -r '" + scratch.Source() + "/.' '" + scratch.Target() + "'");
  });
}

void StandInDelete(benchmark::State& state) {
  Measure(state, true, [](const Scratch& scratch) {
    return DeleteMatchingFiles(scratch.Windows(scratch.Target()) + "\\*");
  });
}

void StandInDeleteEach(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Measure(state, true, [count](const Scratch& scratch) {
    const std::string folder = scratch.Windows(scratch.Target()) + "\\";
    platform::FileSystem& files = platform::Files();
    for (int i = 0; i < count; ++i) {
      if (!files.DeleteFile(folder + Scratch::Name(i))) return false;
    }
    return true;
  });
}

void SystemRm(benchmark::State& state) {
  Measure(state, true, [](const Scratch& scratch) {
    return Run("rm -r '" + scratch.Target() + "'");
  });
}

void Counts(benchmark::internal::Benchmark* benchmark) {
  for (int count : kCounts) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(StandInCopy)->Apply(Counts);
BENCHMARK(SystemCp)->Apply(Counts);
BENCHMARK(StandInDelete)->Apply(Counts);
BENCHMARK(StandInDeleteEach)->Apply(Counts);
BENCHMARK(SystemRm)->Apply(Counts);

// Shows the usual table and keeps each run's time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      seconds_[run.run_name.function_name + "/" + run.run_name.args] =
          run.GetAdjustedRealTime();
    }
  }
  void PrintRatio(const std::string& ours, const std::string& theirs,
                  const char* what) const {
    for (int count : kCounts) {
      const auto a = seconds_.find(ours + "/" + std::to_string(count));
      const auto b = seconds_.find(theirs + "/" + std::to_string(count));
      if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) continue;
      std::printf("%s of %d files takes %.2f times as long as %s\n", what,
                  count, a->second / b->second, theirs.c_str());
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace updater

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  updater::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("StandInCopy", "SystemCp", "A wildcard copy");
  reporter.PrintRatio("StandInDelete", "SystemRm", "A wildcard delete");
  reporter.PrintRatio("StandInDeleteEach", "SystemRm",
                      "A delete of each file by its name");
  benchmark::Shutdown();
  return 0;
}
