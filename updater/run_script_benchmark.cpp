// Time to run scripts of 10,000 and 100,000 commands with remarks between
// them, and the ratio of the two: a run costs time linear in the script's
// size when the ratio stays near 10.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "strings/messages/message_text.h"
#include "testing/fake_platform.h"
#include "updater/run_script.h"
#include "updater/script_variables.h"

namespace {

// |commands| commands of four kinds, each after a remark line.
std::string MakeScript(int commands) {
  static const char* const kCommands[] = {
      "[set] '%%VALUE%%' 'value %%GAME_PATH%%'",
      "[genericversionquitifequal] '%%VALUE%%' '1.0' '1.1' '2.0'",
      "[testreg] '%%VERSION%%' 'SOFTWARE\\Maker\\Game' 'Version'",
      "[del] '%%GAME_PATH%%\\missing.tmp'",
  };
  std::string script;
  for (int i = 0; i < commands; ++i) {
    script +=
        "; step " + std::to_string(i) + ": a remark, with no brackets\r\n";
    script += kCommands[i % 4];
    script += "\r\n";
  }
  return script;
}

void BM_RunScript(benchmark::State& state) {
  fakes::FakePlatform fake;
  fake.registry.SetString("SOFTWARE\\Maker\\Game", "Version", "1.5");
  const std::string script = MakeScript(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    updater::ScriptVariables.Clear();
    updater::ScriptVariables.Set("GAME_PATH", "C:\\Game");
    if (!updater::RunScriptText(script)) state.SkipWithError("script stopped");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(script.size()));
  updater::ScriptVariables.Clear();
}
BENCHMARK(BM_RunScript)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratios of the times per run (the
// processor time is the steadier one on a busy machine).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations == 0) continue;
      const double iterations = static_cast<double>(run.iterations);
      real_[run.run_name.args] = run.real_accumulated_time / iterations;
      cpu_[run.run_name.args] = run.cpu_accumulated_time / iterations;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (cpu_.count("10000") == 0 || cpu_.count("100000") == 0) return;
    std::printf(
        "time ratio 100000 / 10000 commands: %.2f (processor), %.2f (real)\n",
        cpu_["100000"] / cpu_["10000"], real_["100000"] / real_["10000"]);
  }

 private:
  std::map<std::string, double> real_;
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
