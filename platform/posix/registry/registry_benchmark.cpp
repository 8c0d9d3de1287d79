// What one registry write costs the stand-in: 1,000 text values set one
// after another, as a script's writereg lines set them, into a prefix whose
// system.reg is a real Wine one of about 1.7 MB. Give such a file with
// --system_reg=PATH (a prefix made by `wineboot` has one); without it, a
// generated file of the same shape and size is used, and the output says so.
// Each write stays durable: its record is flushed to the journal beside
// system.reg before the call returns. The counter fold_ms is what writing
// the journal's changes into system.reg costs at the end, once per run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/posix/registry/pending_registry.h"

namespace platform {
namespace {

constexpr int kValues = 1000;
constexpr size_t kGeneratedSize = 1700 * 1024;

std::string g_system_reg;  // the file given, or empty

// Keys and values as wineboot writes them: classes, a few hex lists.
std::string GeneratedSystemReg() {
  std::string text =
      "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n"
      "\n#arch=win64\n\n";
  char line[256];
  for (int i = 0; text.size() < kGeneratedSize; ++i) {
    std::snprintf(line, sizeof line,
                  "[Software\\\\Classes\\\\.ext%05d] 1797432510\n"
                  "#time=1dd8d6c8423b25e\n@=\"extfile%d\"\n",
                  i, i);
    text += line;
    if (i % 10 == 0) {
      text += "\"Content Type\"=\"application/x-sample\"\n"
              "\"FilterData\"=hex:02,00,00,00,00,00,60,00,02,00,00,00,00,00,"
              "00,00,30,70,69,33,\\\n  08,00,00,00,00,00,00,00,01,00,00,00,"
              "00,00,00,00,00,00,00,00,00,00,00,00\n";
    }
    text += "\n";
  }
  return text;
}

void WriteValues(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() /
                        "registry_benchmark.XXXXXX")
                           .string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  setenv("WINEPREFIX", folder.c_str(), 1);
  std::string text;
  if (g_system_reg.empty()) {
    text = GeneratedSystemReg();
  } else {
    std::ifstream file(g_system_reg, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
  }
  std::ofstream(folder + "/system.reg", std::ios::binary) << text;
  Registry& registry = BackendRegistry();
  RegistryKey key = 0;
  if (registry.CreateKey("Software\\Benchmark\\Game", kKeyWrite, &key) !=
      kErrorSuccess) {
    state.SkipWithError("CreateKey failed");
    return;
  }
  int written = 0;
  for (auto _ : state) {
    char name[32];
    std::snprintf(name, sizeof name, "Value%04d", written++);
    const char data[] = "C:\\Games\\Game\\Data";
    if (registry.SetValue(key, name, kRegSz,
                          reinterpret_cast<const uint8_t*>(data),
                          sizeof data) != kErrorSuccess) {
      state.SkipWithError("SetValue failed");
      break;
    }
  }
  registry.CloseKey(key);
  const auto fold_start = std::chrono::steady_clock::now();
  WritePendingRegistryChanges();
  const std::chrono::duration<double, std::milli> fold =
      std::chrono::steady_clock::now() - fold_start;
  state.counters["fold_ms"] = fold.count();
  state.counters["file_bytes"] = static_cast<double>(text.size());
  std::filesystem::remove_all(folder);
}

BENCHMARK(WriteValues)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(kValues);

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--system_reg=", 13) == 0) {
      platform::g_system_reg = argv[i] + 13;
      argv[i--] = argv[--argc];
    }
  }
  benchmark::Initialize(&argc, argv);
  std::printf("system.reg: %s\n",
              platform::g_system_reg.empty()
                  ? "generated, of the shape of Wine's"
                  : platform::g_system_reg.c_str());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
